/*
 * Renders a ReportDocument to PDF bytes with cairo, which writes its stream straight into a
 * QByteArray. renderPdf drives one PdfWriter in a fixed order: the heading, then each table, then
 * finish, which draws the last footer and flushes the surface. PdfWriter keeps a running vertical
 * position m_y and a page number m_page. ensure decides page breaks and draws the footer before
 * each new page, and table repeats its header row after a break. Column widths are measured from
 * the text itself, and the non-numeric columns shrink when their sum exceeds the printable width.
 */
#include "pdf_report.h"

#include "server/remote_error.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <memory>

namespace {

constexpr double kPageWidth = 595.28;    // A4 in points
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 40;
constexpr double kBodySize = 8.5;
constexpr double kRowHeight = 13;
const char *const kFont = "DejaVu Sans";

// This is cairo's write callback. It appends each chunk to the QByteArray passed as closure and
// always reports success.
cairo_status_t appendToBuffer(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<QByteArray *>(closure)->append(reinterpret_cast<const char *>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

class PdfWriter {
public:
    // m_surface is declared before m_cr, so it is built first; the context is created on that
    // surface.
    explicit PdfWriter(QByteArray &out)
        : m_surface(cairo_pdf_surface_create_for_stream(appendToBuffer, &out, kPageWidth, kPageHeight),
                    cairo_surface_destroy),
          m_cr(cairo_create(m_surface.get()), cairo_destroy)
    {
        m_y = kMargin;
    }

    // Must run before the writer is destroyed, because cairo_surface_finish flushes the remaining
    // bytes into the buffer. The status is read after the flush so that drawing errors show in it.
    cairo_status_t finish()
    {
        footer();
        cairo_show_page(m_cr.get());
        cairo_surface_finish(m_surface.get());
        return cairo_surface_status(m_surface.get());
    }

    void font(double size, bool bold)
    {
        cairo_select_font_face(m_cr.get(), kFont, CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(m_cr.get(), size);
    }

    double width(const QString &text)
    {
        cairo_text_extents_t e;
        const QByteArray utf8 = text.toUtf8();
        cairo_text_extents(m_cr.get(), utf8.constData(), &e);
        // The advance is the distance the pen moves, and row() uses it to right-align cells.
        return e.x_advance;
    }

    // `text` cut with an ellipsis so that it fits `room`.
    QString fitted(const QString &text, double room)
    {
        if (width(text) <= room)
            return text;
        QString cut = text;
        // Drops one character at a time. If even the ellipsis alone does not fit, cut ends empty
        // and the ellipsis is still returned.
        while (!cut.isEmpty() && width(cut + QStringLiteral("…")) > room)
            cut.chop(1);
        return cut + QStringLiteral("…");
    }

    void text(double x, double baseline, const QString &value)
    {
        const QByteArray utf8 = value.toUtf8();
        cairo_move_to(m_cr.get(), x, baseline);
        cairo_show_text(m_cr.get(), utf8.constData());
    }

    // Room for `height` more points on this page, else a new page.
    bool ensure(double height)
    {
        // The last 14 points above the bottom margin stay free for the footer, so content must end
        // by 841.89 - 40 - 14 = 787.89. True means a new page was begun, which tells table() to
        // redraw its header.
        if (m_y + height <= kPageHeight - kMargin - 14)
            return false;
        footer();
        cairo_show_page(m_cr.get());
        ++m_page;
        m_y = kMargin;
        return true;
    }

    void rule(double y, double thickness = 0.5)
    {
        cairo_set_line_width(m_cr.get(), thickness);
        cairo_move_to(m_cr.get(), kMargin, y);
        cairo_line_to(m_cr.get(), kPageWidth - kMargin, y);
        cairo_stroke(m_cr.get());
    }

    void shade(double y, double height, double grey)
    {
        cairo_set_source_rgb(m_cr.get(), grey, grey, grey);
        cairo_rectangle(m_cr.get(), kMargin, y, kPageWidth - 2 * kMargin, height);
        cairo_fill(m_cr.get());
        cairo_set_source_rgb(m_cr.get(), 0, 0, 0);
    }

    void heading(const ReportDocument &report)
    {
        font(16, true);
        text(kMargin, m_y + 16, report.title);
        m_y += 26;
        font(9, false);
        for (const QString &line : report.headingLines) {
            text(kMargin, m_y + 9, line);
            m_y += 13;
        }
        m_y += 4;
        rule(m_y, 1);
        m_y += 10;
    }

    void table(const ReportTable &t)
    {
        // 3 × 13 + 20 = 59 points keeps the caption, header row and at least one body row
        // together.
        ensure(3 * kRowHeight + 20);
        font(10.5, true);
        text(kMargin, m_y + 11, t.caption);
        m_y += 18;
        const QList<double> widths = columnWidths(t);
        tableHeader(t, widths);
        font(kBodySize, false);
        if (t.rows.isEmpty()) {
            text(kMargin + 4, m_y + 9.5, t.emptyText);
            m_y += kRowHeight;
        }
        for (qsizetype r = 0; r < t.rows.size(); ++r) {
            if (ensure(kRowHeight)) {
                tableHeader(t, widths);
                font(kBodySize, false);
            }
            if (r % 2 == 1)
                shade(m_y, kRowHeight, 0.95);
            row(t, widths, t.rows.at(r));
        }
        if (!t.totals.isEmpty()) {
            ensure(kRowHeight + 2);
            rule(m_y, 0.8);
            font(kBodySize, true);
            row(t, widths, t.totals);
        }
        m_y += 14;
    }

private:
    QList<double> columnWidths(const ReportTable &t)
    {
        const qsizetype n = t.headers.size();
        QList<double> widths(n, 0.0);
        for (qsizetype c = 0; c < n; ++c) {
            font(kBodySize, true);
            widths[c] = width(t.headers.at(c));
            font(kBodySize, false);
            for (const QStringList &r : t.rows)
                widths[c] = std::max(widths[c], width(r.value(c)));
            font(kBodySize, true);
            // Totals are drawn bold, so they are measured bold. The extra 10 points cover row()'s
            // 4-point insets: a 42-point widest cell gives a 52-point column with 44 points of
            // text room.
            widths[c] = std::max(widths[c], width(t.totals.value(c))) + 10;
        }
        // Wider than the page: the text columns give up room first, down to a share of it.
        const double room = kPageWidth - 2 * kMargin;
        double sum = 0;
        for (double w : widths)
            sum += w;
        if (sum > room) {
            double fixed = 0;
            double flexible = 0;
            for (qsizetype c = 0; c < n; ++c)
                (t.numeric.value(c) ? fixed : flexible) += widths[c];
            // Example: room is 515.28, with 200 points fixed and 400 flexible, which gives scale
            // 0.788. The scale never drops below 0.1. With no text columns, every column scales by
            // room / sum.
            const double scale = flexible > 0 ? std::max(0.1, (room - fixed) / flexible) : room / sum;
            for (qsizetype c = 0; c < n; ++c)
                if (!t.numeric.value(c) || flexible <= 0)
                    widths[c] *= scale;
        }
        return widths;
    }

    void tableHeader(const ReportTable &t, const QList<double> &widths)
    {
        shade(m_y, kRowHeight + 2, 0.85);
        font(kBodySize, true);
        // The header band is 2 points taller than a body row, with 1 point above the text and 1
        // below.
        m_y += 1;
        row(t, widths, t.headers);
        m_y += 1;
    }

    void row(const ReportTable &t, const QList<double> &widths, const QStringList &cells)
    {
        double x = kMargin;
        for (qsizetype c = 0; c < widths.size(); ++c) {
            const QString cell = fitted(cells.value(c), widths[c] - 8);
            // Numeric cells end 4 points inside the column's right edge; other cells start 4
            // points in.
            const double at = t.numeric.value(c) ? x + widths[c] - 4 - width(cell) : x + 4;
            text(at, m_y + 9.5, cell);
            x += widths[c];
        }
        m_y += kRowHeight;
    }

    void footer()
    {
        font(7.5, false);
        text(kMargin, kPageHeight - kMargin + 10,
             QStringLiteral("Morvatek Online Sipariş — Sayfa %1").arg(m_page));
    }

    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t *)> m_surface;
    std::unique_ptr<cairo_t, void (*)(cairo_t *)> m_cr;
    double m_y = 0;
    int m_page = 1;
};

} // namespace

QByteArray renderPdf(const ReportDocument &report)
{
    QByteArray out;
    // The writer lives in its own block, so its context and surface are released before out is
    // checked and returned.
    cairo_status_t status;
    {
        PdfWriter pdf(out);
        pdf.heading(report);
        for (const ReportTable &t : report.tables)
            pdf.table(t);
        status = pdf.finish();
    }
    // An empty buffer is refused even with a success status.
    if (status != CAIRO_STATUS_SUCCESS || out.isEmpty())
        throw RemoteError(QStringLiteral("Rapor oluşturulamadı: ") % QString::fromUtf8(cairo_status_to_string(status)),
                          QStringLiteral("ReportError"));
    return out;
}
