/*
 * A window where the user pastes or imports order lines, previews them against the server and puts
 * the ready ones into the basket. The text in linesEdit is what gets ordered: preview parses it,
 * asks the server for matches on a background task, and keeps the joined result in m_lines, which
 * showPreview draws into m_table and the summary. Editing the text drops the preview. After an
 * add, the added lines are removed from the text by their numbers, leaving the rest to correct and
 * preview again. m_busy blocks a second call while m_task runs, and m_filling marks the window's
 * own changes to the text.
 */
#include "quickorder/quick_order_window.h"

#include "login/file_dialogs.h"
#include "login/message_dialog.h"
#include "money/number_format.h"
#include "quickorder/order_file.h"
#include "server/remote_call.h"
#include "session/session.h"
#include "table/table_transfer.h"
#include "ui/background_task.h"
#include "ui/busy_indicator.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_view.h"
#include "ui/status_icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// A quick order the server takes in one request.
constexpr int kMaxLines = 5000;

// One money pattern for the grid, the summary and the candidate menu, so amounts look the same
// everywhere.
const QString kMoney = QStringLiteral("#,###,##0.00");
const QString kNoConnection = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");

GridColumns previewColumns()
{
    // Indexed by the DURUM value, from 0 to kStatusCount - 1, next to statusIcon(d) below.
    static const char *const statusNames[kStatusCount] = {"Yok", "Var", "Telefon Açınız", "Yolda", "Özel Sipariş",
                                                         "Tedarik Sürecinde"};
    const struct {
        const char *field;
        const char *caption;
        int weight;
    } rows[] = {
        // What decides the line first, so that a 1024 px screen shows it without scrolling.
        {"SATIR", "Satır", 2},        {"KOD", "Yazılan Kod", 3}, {"MIKTAR", "Miktar", 2},
        {"UYARI", "Uyarı", 5},        {"TUTAR", "Tutar", 2},     {"EKLE", "Ekle", 2},
        {"BARKOD", "Stok Kodu", 3},   {"ADI", "Açıklama", 5},    {"NETFIYAT", "Net Fiyat", 2},
        {"DURUM", "Durum", 2},        {"MARKA", "Marka", 2},     {"ESLESME", "Eşleşen", 2},
        {"KALAN", "Kalan", 2},
    };
    // The field name serves as both the data field and the column name, and the weights share the
    // width out when the grid resizes.
    GridColumns columns;
    for (const auto &r : rows) {
        const QString field = QLatin1String(r.field);
        GridColumn c(field, field, QString::fromUtf8(r.caption), r.weight);
        if (field == u"DURUM") {
            c.kind = CellKind::IconMap;
            for (int d = 0; d < kStatusCount; ++d)
                c.icons.insert(d, {statusIcon(d), QString::fromUtf8(statusNames[d])});
        } else if (field == u"EKLE") {
            c.kind = CellKind::CheckBox;
        } else if (field == u"NETFIYAT" || field == u"TUTAR") {
            c.pattern = kMoney;
        } else if (field == u"MIKTAR") {
            c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        // The count footer under SATIR shows how many lines the preview has.
        if (field == u"SATIR")
            c.footer = FooterKind::Count;
        columns.append(c);
    }
    return columns;
}

QPushButton *button(const QString &text, const char *name)
{
    // No parent yet: the layout the button is added to gives it one.
    auto *b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    return b;
}

// What a worker hands back: the server's table, or why there is none.
struct CallOutcome {
    MemTable table;
    qint32 added = 0;
    QString error;
};

} // namespace

QuickOrderWindow::QuickOrderWindow(Session &session, QWidget *parent)
    : QWidget(parent, Qt::Window), m_session(session)
{
    setObjectName(QStringLiteral("QuickOrderWindow"));
    setWindowTitle(QStringLiteral("Hızlı Sipariş"));
    resize(1000, 680);

    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(QStringLiteral(
        "Her satıra bir ürün kodu (stok kodu, barkod veya OEM numarası) ve miktarını yazın ya da Excel'den "
        "yapıştırın; sütunlar sekme, noktalı virgül veya boşlukla ayrılabilir. CSV veya Excel (.xlsx) dosyasından "
        "da alabilirsiniz."));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    linesEdit = new QPlainTextEdit;
    linesEdit->setObjectName(QStringLiteral("linesEdit"));
    linesEdit->setPlaceholderText(QStringLiteral("FR-100\t2\n7701208265;1\nYF-200 3"));
    linesEdit->setTabChangesFocus(true);   // pasted tabs stay; Tab moves on
    // No wrapping, so each pasted row stays one visible line, as numbered.
    linesEdit->setLineWrapMode(QPlainTextEdit::NoWrap);

    previewGrid = new DataGrid;
    previewGrid->setObjectName(QStringLiteral("previewGrid"));
    previewGrid->setColumns(previewColumns());
    previewGrid->setWeightedSizingOnResize(true);

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(linesEdit);
    splitter->addWidget(previewGrid);
    splitter->setStretchFactor(0, 1);
    // The grid gets three parts of the height for the text box's one.
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter, 1);

    summary = new QLabel;
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    layout->addWidget(summary);

    auto *buttons = new QHBoxLayout;
    importButton = button(QStringLiteral("&Dosyadan Al..."), "importButton");
    previewButton = button(QStringLiteral("Ö&nizle"), "previewButton");
    previewButton->setToolTip(QStringLiteral("Ctrl+Enter"));
    chooseButton = button(QStringLiteral("Ürün &Seç"), "chooseButton");
    chooseButton->setToolTip(QStringLiteral("Birden çok ürünle eşleşen satırın ürününü seçin (Enter)"));
    addButton = button(QStringLiteral("Sepete &Ekle"), "addButton");
    closeButton = button(QStringLiteral("&Kapat"), "closeButton");
    m_busyIndicator = new BusyIndicator;
    m_busyIndicator->hide();
    buttons->addWidget(importButton);
    buttons->addWidget(previewButton);
    buttons->addWidget(chooseButton);
    buttons->addWidget(m_busyIndicator);
    buttons->addStretch(1);
    buttons->addWidget(addButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    connect(importButton, &QPushButton::clicked, this, qOverload<>(&QuickOrderWindow::importFile));
    connect(previewButton, &QPushButton::clicked, this, &QuickOrderWindow::preview);
    connect(chooseButton, &QPushButton::clicked, this, &QuickOrderWindow::chooseForFocusedLine);
    connect(addButton, &QPushButton::clicked, this, &QuickOrderWindow::addToBasket);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Activating a grid row opens the same candidate choice as the button.
    connect(previewGrid, &DataGrid::rowActivated, this, &QuickOrderWindow::chooseForFocusedLine);
    // Both the main Return key and the keypad Enter preview.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *action = new QAction(this);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, &QuickOrderWindow::preview);
        addAction(action);
    }
    auto *escape = new QAction(this);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(escape, &QAction::triggered, this, &QWidget::close);
    addAction(escape);
    // A user's edit makes a shown preview stale, so it is dropped and cannot add lines that are no
    // longer in the text. The window's own rewrite in removeAddedLines sets m_filling and clears
    // the preview itself.
    connect(linesEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling && !m_lines.isEmpty())
            clearPreview(QStringLiteral("Satırlar değişti: önizlemek için \"Önizle\"ye basın (Ctrl+Enter)."));
    });
    // Starts with an empty table attached, so the grid shows its columns before any preview.
    clearPreview({});
}

QuickOrderWindow::~QuickOrderWindow()
{
    // A call still waiting for a worker never starts; one running finishes on its own copies.
    m_task.cancel();
}

// Close stays usable while busy. Add is enabled again only if the current preview has a ready
// line.
void QuickOrderWindow::setBusy(bool busy)
{
    m_busy = busy;
    m_busyIndicator->setVisible(busy);
    linesEdit->setReadOnly(busy);
    for (QPushButton *b : {importButton, previewButton, chooseButton})
        b->setEnabled(!busy);
    addButton->setEnabled(!busy && countPreview(m_lines).ready > 0);
}

void QuickOrderWindow::clearPreview(const QString &why)
{
    m_lines.clear();
    // The grid is detached while m_table is refilled and attached again after, so it never reads
    // the table mid-reset.
    previewGrid->detach();
    fillPreviewTable(m_lines, m_table);
    previewGrid->setTable(&m_table);
    summary->setText(why);
    addButton->setEnabled(false);
}

void QuickOrderWindow::preview()
{
    if (m_busy)
        return;
    // The text is parsed again on every preview, so what is sent is always what the box shows.
    const QList<OrderLine> lines = parseOrderText(linesEdit->toPlainText());
    if (lines.isEmpty()) {
        showNotice(QStringLiteral("Önizlenecek satır yok. Ürün kodu ve miktar satırlarını yapıştırın."),
                   MessageKind::Warning);
        return;
    }
    // Too many lines are refused here, before any call is made.
    if (lines.size() > kMaxLines) {
        showNotice(QStringLiteral("Bir hızlı siparişte en çok %1 satır olabilir; %2 satır var.")
                       .arg(kMaxLines)
                       .arg(lines.size()),
                   MessageKind::Warning);
        return;
    }
    setBusy(true);
    auto outcome = std::make_shared<CallOutcome>();
    // The worker gets its own clone of the session's connection and copies of the account and
    // request, not the window's state.
    std::shared_ptr<RemoteConnection> connection = m_session.bagc.clone();
    // The account is fixed now and kept as m_previewCustomer on success, so addToBasket can tell
    // the prices were another account's.
    const qint32 carino = m_session.sbilgi.CARINO;
    const QJsonArray request = matchRequest(lines);
    m_task = startTask<bool>(
        this,
        [connection, outcome, carino, request] {
            return callRemote(
                *connection, false,
                [&](TServerMethods1Client &proxy) {
                    MemTable *rows = proxy.HizliSiparisEslestir(carino, request);
                    // A missing table is thrown as RemoteError, so the call fails with this
                    // message instead of showing an empty preview.
                    if (!rows)
                        throw RemoteError(QStringLiteral("Sunucu eşleşmeleri göndermedi."));
                    TabloyaAktar(*rows, outcome->table);
                },
                [outcome](const QString &message) { outcome->error = message; });
        },
        [this, outcome, lines, carino](bool ok) {
            setBusy(false);
            if (!ok) {
                showNotice(outcome->error.isEmpty() ? kNoConnection : outcome->error, MessageKind::Error);
                return;
            }
            m_previewCustomer = carino;
            // The lines joined are the ones sent, captured by value; the text cannot change
            // meanwhile because setBusy made it read-only.
            m_lines = previewLines(lines, outcome->table);
            showPreview();
        });
}

void QuickOrderWindow::showPreview()
{
    // The focused row is kept across the refill when it still exists, so choosing a candidate does
    // not jump the cursor.
    const qsizetype keep = previewGrid->currentTableRow();
    previewGrid->detach();
    fillPreviewTable(m_lines, m_table);
    previewGrid->setTable(&m_table);
    // Only dealer staff see how many are in stock, as in the item lists.
    previewGrid->setColumnShown(previewGrid->columnIndex(u"KALAN"), m_session.sbilgi.MusteriTipi == 2);
    if (keep >= 0 && keep < m_table.rowCount())
        previewGrid->setCurrentTableRow(keep);
    const PreviewCounts n = countPreview(m_lines);
    // Lines and ready counts always show; each problem count appears only when nonzero, e.g.
    // "Satır: 5   Eklenecek: 3   Bilinmeyen kod: 2   Eklenecek tutar: … TL".
    QStringList parts{QStringLiteral("Satır: %1").arg(n.lines), QStringLiteral("Eklenecek: %1").arg(n.ready)};
    const auto mention = [&parts](int count, const char *what) {
        if (count > 0)
            parts.append(QString::fromUtf8(what) + QStringLiteral(": %1").arg(count));
    };
    mention(n.unknown, "Bilinmeyen kod");
    mention(n.ambiguous, "Ürün seçilecek");
    mention(n.overAvailable, "Stok yetersiz");
    mention(n.badQuantity, "Hatalı miktar");
    mention(n.noPrice, "Fiyatsız");
    parts.append(QStringLiteral("Eklenecek tutar: %1 TL").arg(numfmt::formatPattern(n.total, kMoney)));
    summary->setText(parts.join(QStringLiteral("   ")));
    addButton->setEnabled(!m_busy && n.ready > 0);
}

void QuickOrderWindow::importFile()
{
    const QString path = getOpenFileName(this, QStringLiteral("Hızlı Sipariş Dosyası"), QString(),
                                         QStringLiteral("Excel veya CSV|*.xlsx;*.csv;*.txt|Tüm Dosyalar|*"));
    if (!path.isEmpty())
        importFile(path);
}

void QuickOrderWindow::importFile(const QString &path)
{
    if (m_busy)
        return;
    // On an error the text box is left as it was. Otherwise the file's rows replace the text and
    // are previewed at once, so problems are corrected in the text.
    const FileRows file = readOrderFile(path);
    if (!file.error.isEmpty()) {
        showNotice(file.error, MessageKind::Error);
        return;
    }
    linesEdit->setPlainText(textFromRows(file.rows));
    preview();
}

void QuickOrderWindow::addToBasket()
{
    if (m_busy)
        return;
    // The preview belongs to the account that was current when it was made.
    if (!m_lines.isEmpty() && m_session.sbilgi.CARINO != m_previewCustomer) {
        // A salesperson switched accounts: the preview's prices were another account's.
        clearPreview({});
        showNotice(QStringLiteral("Cari hesap değişti. Satırları yeni cari için yeniden önizleyiniz."),
                   MessageKind::Warning);
        return;
    }
    const QJsonArray request = addRequest(m_lines);
    if (request.isEmpty()) {
        showNotice(QStringLiteral("Sepete eklenecek satır yok."), MessageKind::Warning);
        return;
    }
    // Collected in m_lines order, which is text order, so the numbers ascend; removeAddedLines
    // relies on that.
    QList<int> numbers;
    for (const PreviewLine &l : std::as_const(m_lines))
        if (l.state() == LineState::Ready)
            numbers.append(l.line.number);
    setBusy(true);
    auto outcome = std::make_shared<CallOutcome>();
    std::shared_ptr<RemoteConnection> connection = m_session.bagc.clone();
    // A copy of the session record is taken now, so the worker does not read the session while the
    // window may change it.
    auto bilgi = std::shared_ptr<const TSonucBilgisi>(copyOfRecord(m_session.sbilgi));
    m_task = startTask<bool>(
        this,
        [connection, outcome, bilgi, request] {
            return callRemote(
                *connection, false,
                [&](TServerMethods1Client &proxy) {
                    // added is the count the server reports, used only for the message.
                    outcome->added = proxy.HizliSiparisEkle(copyOfRecord(*bilgi), bilgi->CARINO, request);
                },
                [outcome](const QString &message) { outcome->error = message; });
        },
        [this, outcome, numbers](bool ok) {
            setBusy(false);
            if (!ok) {
                showNotice(outcome->error.isEmpty() ? kNoConnection : outcome->error, MessageKind::Error);
                return;
            }
            // The added lines leave the text before basketChanged goes out. The count of lines
            // left is then parsed from the new text, so unready lines are what remain.
            removeAddedLines(numbers);
            emit basketChanged();
            const int left = int(parseOrderText(linesEdit->toPlainText()).size());
            showNotice(left > 0 ? QStringLiteral("%1 satır sepete eklendi. Eklenemeyen %2 satır listede kaldı.")
                                      .arg(outcome->added)
                                      .arg(left)
                                : QStringLiteral("%1 satır sepete eklendi.").arg(outcome->added),
                       MessageKind::Information);
        });
}

void QuickOrderWindow::removeAddedLines(const QList<int> &numbers)
{
    QStringList rows = linesEdit->toPlainText().split(u'\n');
    // Walking the ascending numbers from the back keeps earlier indexes valid: for [2, 5] on six
    // lines, index 4 goes first, then index 1. Numbers beyond the text are skipped.
    for (auto it = numbers.crbegin(); it != numbers.crend(); ++it)
        if (*it >= 1 && *it <= rows.size())
            rows.removeAt(*it - 1);
    // m_filling keeps the text-changed handler out of this rewrite; clearPreview below sets the
    // message instead.
    m_filling = true;
    // Trimming drops blank lines left at either end; the preview is cleared anyway, so the numbers
    // shifting does no harm.
    linesEdit->setPlainText(rows.join(u'\n').trimmed());
    m_filling = false;
    clearPreview(QStringLiteral("Kalan satırları düzeltip yeniden önizleyebilirsiniz."));
}

void QuickOrderWindow::chooseForFocusedLine()
{
    // A table row is a line index, because fillPreviewTable writes one row per line in m_lines
    // order.
    const qsizetype row = previewGrid->currentTableRow();
    if (m_busy || row < 0 || row >= m_lines.size())
        return;
    const PreviewLine &line = m_lines.at(row);
    // A menu is offered only when there are at least two candidates to choose between.
    if (line.candidates.size() < 2)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("candidateMenu"));
    for (qsizetype i = 0; i < line.candidates.size(); ++i) {
        const Candidate &c = line.candidates.at(i);
        const QString price = c.netFiyat ? QString(numfmt::formatPattern(*c.netFiyat, kMoney) + QStringLiteral(" TL"))
                                         : QStringLiteral("fiyat yok");
        QAction *action = menu.addAction(QStringLiteral("%1  %2  %3  (%4: %5)  %6")
                                             .arg(c.barkod, c.adi, c.marka, c.eslesme, line.line.code, price));
        action->setCheckable(true);
        action->setChecked(i == line.chosen);
        // row and i are captured by value; chooseCandidate checks them again before use.
        connect(action, &QAction::triggered, this, [this, row, i] { chooseCandidate(int(row), int(i)); });
    }
    // The menu opens under the focused cell.
    const QRect cell = previewGrid->view()->visualRect(previewGrid->view()->currentIndex());
    menu.exec(previewGrid->view()->viewport()->mapToGlobal(cell.bottomLeft()));
}

void QuickOrderWindow::chooseCandidate(int line, int candidate)
{
    // Out-of-range indexes are ignored. Setting chosen changes that line's state, and showPreview
    // redraws the grid, summary and Add button from it.
    if (line < 0 || line >= m_lines.size() || candidate < 0 || candidate >= m_lines.at(line).candidates.size())
        return;
    m_lines[line].chosen = candidate;
    showPreview();
}
