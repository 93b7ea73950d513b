/*
 * Writes the grid's rows to an .xlsx workbook through libxlsxwriter, in the model's sorted row
 * order and the header's visual column order, skipping hidden columns. exportGridToXlsx builds one
 * worksheet with a bold, frozen header row, then SheetWriter prepares a number format per column
 * and writes each cell by its column kind and table type, leaving null cells empty. Any failure
 * returns false with a message in reason. excelNumberFormat and xlsxPath turn the program's number
 * patterns and a chosen file name into Excel's forms.
 */
#include "ui/grid/grid_export.h"

#include "table/memtable.h"
#include "ui/grid/grid_model.h"
#include "money/number_format.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <memory>
#include <vector>
#include <xlsxwriter.h>

namespace {

// Excel refuses longer cell texts.
constexpr qsizetype kMaxCellText = 32767;

// Lets every early return still close the workbook; the success path releases it instead, to read
// workbook_close's error.
struct WorkbookCloser {
    void operator()(lxw_workbook *workbook) const { workbook_close(workbook); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookCloser>;

struct ExportColumn {
    int column = -1;        // grid column
    int tableCol = -1;      // table column, -1 when the field is absent
    lxw_format *numberFormat = nullptr;
};

bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

class SheetWriter {
public:
    SheetWriter(lxw_workbook *book, lxw_worksheet *sheet, const GridModel &model)
        : m_book(book), m_sheet(sheet), m_model(model), m_table(*model.table())
    {
        m_date = workbook_add_format(m_book);
        format_set_num_format(m_date, "dd.mm.yyyy");
        m_dateTime = workbook_add_format(m_book);
        format_set_num_format(m_dateTime, "dd.mm.yyyy hh:mm");
    }

    // The pattern comes from the grid column, else from the table's display format; only a
    // non-empty one adds a workbook format, and write() applies it to numeric cells alone.
    ExportColumn prepare(int column)
    {
        ExportColumn out{column, m_model.tableColumn(column), nullptr};
        if (out.tableCol < 0)
            return out;
        const QString pattern = m_model.column(column).pattern.isEmpty() ? m_table.displayFormat(out.tableCol)
                                                                        : m_model.column(column).pattern;
        if (!pattern.isEmpty()) {
            out.numberFormat = workbook_add_format(m_book);
            format_set_num_format(out.numberFormat, excelNumberFormat(pattern).toUtf8().constData());
        }
        return out;
    }

    lxw_error write(lxw_row_t row, lxw_col_t x, qsizetype tableRow, const ExportColumn &c)
    {
        if (c.tableCol < 0 || m_table.isNull(tableRow, c.tableCol))
            return LXW_NO_ERROR;
        const GridColumn &column = m_model.column(c.column);
        // Check boxes and mapped icons go out as what the grid shows, a boolean or the icon's
        // text; an icon value without an entry falls through to the raw value.
        if (column.kind == CellKind::CheckBox)
            return worksheet_write_boolean(m_sheet, row, x, m_table.intValue(tableRow, c.tableCol) == 1, nullptr);
        if (column.kind == CellKind::IconMap && column.icons.contains(m_table.intValue(tableRow, c.tableCol)))
            return text(row, x, m_model.cellText(tableRow, c.column));
        switch (m_table.column(c.tableCol).type) {
        case ColumnType::Text:
            return text(row, x, m_table.text(tableRow, c.tableCol));
        case ColumnType::Int:
        case ColumnType::Double:
        case ColumnType::Decimal:
            return worksheet_write_number(m_sheet, row, x, m_table.doubleValue(tableRow, c.tableCol), c.numberFormat);
        case ColumnType::Date: {
            // Excel counts days from the same 30 December 1899 as the table.
            const double days = m_table.doubleValue(tableRow, c.tableCol);
            // A whole day count gets the date format and a fraction the date-time one: 45000.0
            // shows only a date, 45000.5 adds 12:00.
            return worksheet_write_number(m_sheet, row, x, days, days == double(qint64(days)) ? m_date : m_dateTime);
        }
        case ColumnType::Bool:
            return worksheet_write_boolean(m_sheet, row, x, m_table.boolValue(tableRow, c.tableCol), nullptr);
        case ColumnType::Blob:
            return LXW_NO_ERROR;
        }
        return LXW_NO_ERROR;
    }

    lxw_error text(lxw_row_t row, lxw_col_t x, const QString &value, lxw_format *format = nullptr)
    {
        // Cut to kMaxCellText UTF-16 units before encoding.
        return worksheet_write_string(m_sheet, row, x, value.left(kMaxCellText).toUtf8().constData(), format);
    }

private:
    lxw_workbook *m_book;
    lxw_worksheet *m_sheet;
    const GridModel &m_model;
    const MemTable &m_table;
    lxw_format *m_date;
    lxw_format *m_dateTime;
};

// Excel's rules for a sheet name: at most 31 characters, none of []:*?/\ .
QByteArray excelSheetName(const QString &name)
{
    // Forbidden characters become spaces before trimming and cutting, so "Stok/Depo" becomes "Stok
    // Depo"; an empty result makes exportGridToXlsx leave the naming to the library.
    QString fit;
    for (const QChar c : name)
        fit += QStringLiteral("[]:*?/\\").contains(c) ? QLatin1Char(' ') : c;
    return fit.trimmed().left(31).toUtf8();
}

} // namespace

QString excelNumberFormat(const QString &pattern)
{
    const numfmt::Pattern p = numfmt::parsePattern(pattern);
    // Rightmost minIntegerDigits places are '0', the rest '#'; grouping adds the comma before
    // the last three places (Excel groups the whole number from there).
    const int places = p.grouping ? qMax(4, p.minIntegerDigits) : qMax(1, p.minIntegerDigits);
    // A pattern parsed as one minimum integer digit with grouping and two decimals gives places 4,
    // then "###0", "#,##0" and "#,##0.00"; optional decimals become '#', so minimum 0 and maximum
    // 2 decimals give ".##".
    QString integer = QString(places - p.minIntegerDigits, QLatin1Char('#')) + QString(p.minIntegerDigits, QLatin1Char('0'));
    if (p.grouping)
        integer.insert(places - 3, QLatin1Char(','));
    QString decimals;
    if (p.maxDecimals > 0)
        decimals = QLatin1Char('.') + QString(p.minDecimals, QLatin1Char('0'))
            + QString(p.maxDecimals - p.minDecimals, QLatin1Char('#'));
    return integer + decimals;
}

// The suffix test ignores case: "rapor" becomes "rapor.xlsx", "rapor.XLS" becomes "rapor.XLSx",
// and a .xlsx name is kept as chosen.
QString xlsxPath(const QString &chosen)
{
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return chosen;
    if (suffix == QLatin1String("xls"))
        return chosen + QLatin1Char('x');
    return chosen + QStringLiteral(".xlsx");
}

bool exportGridToXlsx(const GridModel &model, const QHeaderView &header, const QString &path, QString *reason,
                      const QString &sheetName)
{
    if (!model.table())
        return fail(reason, QStringLiteral("Liste henüz yüklenmedi."));
    const std::vector<qsizetype> rows = model.allRowsSorted();
    // Row 0 holds the header, so at most LXW_ROW_MAX - 1 data rows fit.
    if (rows.size() >= LXW_ROW_MAX)
        return fail(reason, QStringLiteral("Liste Excel'in satır sınırını aşıyor."));
    // Rows go out in order, so the workbook can stream them instead of holding them all.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // Lets the archive grow past the plain zip size limits.
    options.use_zip64 = LXW_TRUE;
    Workbook book(workbook_new_opt(QFile::encodeName(path).constData(), &options));
    if (!book)
        return fail(reason, QStringLiteral("Excel dosyası oluşturulamadı."));
    const QByteArray name = excelSheetName(sheetName);
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), name.isEmpty() ? nullptr : name.constData());
    SheetWriter writer(book.get(), sheet, model);
    lxw_format *bold = workbook_add_format(book.get());
    format_set_bold(bold);

    std::vector<ExportColumn> columns;
    // Sheet columns follow the header's visual order, so a column the user dragged keeps its
    // place; hidden ones take no sheet column.
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        if (header.isSectionHidden(column))
            continue;
        const auto x = lxw_col_t(columns.size());
        // Pixels over 7 give Excel's character units, kept between 6 and 80: a 140 px column gets
        // 20.
        worksheet_set_column(sheet, x, x, qBound(6.0, header.sectionSize(column) / 7.0, 80.0), nullptr);
        writer.text(0, x, model.headerData(column, Qt::Horizontal).toString(), bold);
        columns.push_back(writer.prepare(column));
    }
    // Keeps the header row in view while the sheet scrolls.
    worksheet_freeze_panes(sheet, 1, 0);
    // Written strictly row by row after the header, as constant-memory mode needs; the first
    // failing cell ends the export.
    for (size_t row = 0; row < rows.size(); ++row) {
        for (size_t x = 0; x < columns.size(); ++x) {
            const lxw_error error = writer.write(lxw_row_t(row + 1), lxw_col_t(x), rows[row], columns[x]);
            if (error != LXW_NO_ERROR)
                return fail(reason, QString::fromUtf8(lxw_strerror(error)));
        }
    }
    // Closing writes the file; release hands ownership over so the closer does not close it a
    // second time.
    const lxw_error error = workbook_close(book.release());
    if (error != LXW_NO_ERROR)
        return fail(reason, QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(path, QString::fromUtf8(lxw_strerror(error))));
    return true;
}
