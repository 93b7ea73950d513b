#pragma once
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringView>

// Every code an item can be ordered by (its own code, barcode, OEM numbers, maker, finish and other
// codes) in one lookup table, stock_codes (code, stock_id), kept by triggers on stock_items: an exact
// match of many typed codes is one index probe each, whatever the catalogue's size.

// The folded form stored in stock_codes: trimmed, ASCII lower case, the Turkish letters on their
// Latin bases (ı/İ->i, ş->s ...). Other letters stay as they are, as SQLite's lower() leaves them.
QString codeKey(QStringView code);

// A SQL expression giving codeKey of the SQL expression `x` (a string literal).
#define MORVATEK_CODE_KEY(x)                                                                                       \
    "replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace("     \
    "lower(trim(" x ")), 'ı', 'i'), 'İ', 'i'), 'ğ', 'g'), 'Ğ', 'g'), 'ü', 'u'), 'Ü', 'u'), 'ş', 's'), 'Ş', 's'),"   \
    " 'ö', 'o'), 'Ö', 'o'), 'ç', 'c'), 'Ç', 'c'), '\xCC\x87', '')"

// The code columns of stock_items, each as MORVATEK_CODE_KEY(prefix column), joined by `sep`.
#define MORVATEK_CODE_KEYS(p, sep)                                                                                 \
    MORVATEK_CODE_KEY(p "code") sep MORVATEK_CODE_KEY(p "barcode") sep MORVATEK_CODE_KEY(p "oem_no")              \
    sep MORVATEK_CODE_KEY(p "oem1") sep MORVATEK_CODE_KEY(p "oem2") sep MORVATEK_CODE_KEY(p "oem3")                \
    sep MORVATEK_CODE_KEY(p "oem4") sep MORVATEK_CODE_KEY(p "maker_code") sep MORVATEK_CODE_KEY(p "finish_code")   \
    sep MORVATEK_CODE_KEY(p "dp_code") sep MORVATEK_CODE_KEY(p "p_code")

// Version 11 of the schema: the table, its triggers and the codes of the items already there.
inline constexpr const char *kStockCodesSchema[] = {
    "CREATE TABLE stock_codes (code TEXT NOT NULL, stock_id INTEGER NOT NULL,"
    " PRIMARY KEY (code, stock_id)) WITHOUT ROWID",
    "CREATE TRIGGER stock_codes_insert AFTER INSERT ON stock_items BEGIN"
    " INSERT OR IGNORE INTO stock_codes (code, stock_id) SELECT column1, new.id FROM (VALUES ("
    MORVATEK_CODE_KEYS("new.", "), (") ")) WHERE column1 <> ''; END",
    "CREATE TRIGGER stock_codes_delete AFTER DELETE ON stock_items BEGIN"
    " DELETE FROM stock_codes WHERE stock_id = old.id AND code IN (" MORVATEK_CODE_KEYS("old.", ", ") "); END",
    "CREATE TRIGGER stock_codes_update AFTER UPDATE OF id, code, barcode, oem_no, oem1, oem2, oem3, oem4,"
    " maker_code, finish_code, dp_code, p_code ON stock_items BEGIN"
    " DELETE FROM stock_codes WHERE stock_id = old.id AND code IN (" MORVATEK_CODE_KEYS("old.", ", ") ");"
    " INSERT OR IGNORE INTO stock_codes (code, stock_id) SELECT column1, new.id FROM (VALUES ("
    MORVATEK_CODE_KEYS("new.", "), (") ")) WHERE column1 <> ''; END",
    "INSERT OR IGNORE INTO stock_codes (code, stock_id) SELECT "
    MORVATEK_CODE_KEYS("", ", id FROM stock_items UNION ALL SELECT ") ", id FROM stock_items",
    "DELETE FROM stock_codes WHERE code = ''",
};

// The same table kept on PostgreSQL, whose triggers call a function.
inline constexpr const char *kStockCodesPostgres[] = {
    "CREATE TABLE stock_codes (code TEXT NOT NULL, stock_id INTEGER NOT NULL, PRIMARY KEY (code, stock_id))",
    "CREATE OR REPLACE FUNCTION stock_codes_keep() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
    " IF TG_OP <> 'INSERT' THEN DELETE FROM stock_codes WHERE stock_id = OLD.id; END IF;"
    " IF TG_OP <> 'DELETE' THEN INSERT INTO stock_codes (code, stock_id) SELECT DISTINCT c, NEW.id FROM (VALUES ("
    MORVATEK_CODE_KEYS("NEW.", "), (") ")) v(c) WHERE c <> '' ON CONFLICT DO NOTHING; END IF;"
    " RETURN NULL; END $$",
    "CREATE TRIGGER stock_codes_keep AFTER INSERT OR DELETE OR UPDATE OF id, code, barcode, oem_no, oem1, oem2,"
    " oem3, oem4, maker_code, finish_code, dp_code, p_code ON stock_items FOR EACH ROW EXECUTE FUNCTION stock_codes_keep()",
    "INSERT INTO stock_codes (code, stock_id) SELECT DISTINCT v.c, s.id FROM stock_items s, LATERAL (VALUES ("
    MORVATEK_CODE_KEYS("s.", "), (") ")) v(c) WHERE v.c <> '' ON CONFLICT DO NOTHING",
};

// Which code of an item matched a key, best first: its own code, its barcode, then the others.
enum class CodeField { Code, Barcode, Other };

// The items whose codes fold to each of `keys` (codeKey forms), in one query.
QHash<QString, QList<qint64>> itemsByCode(QSqlDatabase &db, const QStringList &keys);
