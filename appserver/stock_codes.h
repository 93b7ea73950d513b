#pragma once
#include "stock_search_schema.h"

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

// The trigger bodies: the new row's codes in, the old row's out.
#define MORVATEK_STOCK_CODES_ADD_NEW                                                                               \
    " INSERT OR IGNORE INTO stock_codes (code, stock_id) SELECT column1, new.id FROM (VALUES ("                    \
    MORVATEK_CODE_KEYS("new.", "), (") ")) WHERE column1 <> '';"
#define MORVATEK_STOCK_CODES_DROP_OLD                                                                              \
    " DELETE FROM stock_codes WHERE stock_id = old.id AND code IN (" MORVATEK_CODE_KEYS("old.", ", ") ");"
#define MORVATEK_STOCK_CODES_COLUMNS                                                                               \
    "id, code, barcode, oem_no, oem1, oem2, oem3, oem4, maker_code, finish_code, dp_code, p_code"

// Version 11 of the schema: the table, its triggers and the codes of the items already there.
inline constexpr const char *kStockCodesSchema[] = {
    "CREATE TABLE stock_codes (code TEXT NOT NULL, stock_id INTEGER NOT NULL,"
    " PRIMARY KEY (code, stock_id)) WITHOUT ROWID",
    "CREATE TRIGGER stock_codes_insert AFTER INSERT ON stock_items BEGIN" MORVATEK_STOCK_CODES_ADD_NEW " END",
    "CREATE TRIGGER stock_codes_delete AFTER DELETE ON stock_items BEGIN" MORVATEK_STOCK_CODES_DROP_OLD " END",
    "CREATE TRIGGER stock_codes_update AFTER UPDATE OF " MORVATEK_STOCK_CODES_COLUMNS " ON stock_items BEGIN"
    MORVATEK_STOCK_CODES_DROP_OLD MORVATEK_STOCK_CODES_ADD_NEW " END",
    "INSERT OR IGNORE INTO stock_codes (code, stock_id) SELECT "
    MORVATEK_CODE_KEYS("", ", id FROM stock_items UNION ALL SELECT ") ", id FROM stock_items",
    "DELETE FROM stock_codes WHERE code = ''",
};

// The code columns of an item `s` as the rows of one table-valued call, so that a single pass over
// stock_items yields every code (SQLite has no LATERAL join).
#define MORVATEK_CODE_VALUES(p)                                                                                    \
    "json_each(json_array(" p "code, " p "barcode, " p "oem_no, " p "oem1, " p "oem2, " p "oem3, " p "oem4, "       \
    p "maker_code, " p "finish_code, " p "dp_code, " p "p_code))"

// Every item's codes into the emptied table, in key order: appending to the tree in order is many
// times faster than placing eleven random keys per item.
#define MORVATEK_STOCK_CODES_FILL                                                                                  \
    "INSERT OR IGNORE INTO stock_codes (code, stock_id) SELECT k, id FROM (SELECT " MORVATEK_CODE_KEY("j.value")    \
    " AS k, s.id AS id FROM stock_items s, " MORVATEK_CODE_VALUES("s.") " j) WHERE k <> '' ORDER BY k, id"

// Part of version 24 of the schema: the triggers rest while a catalogue load is under way (the same
// flag as the search index's, MORVATEK_STOCK_SEARCH_LIVE); the load refills the table once at its end.
#define MORVATEK_STOCK_CODES_PAUSABLE                                                                              \
    "DROP TRIGGER stock_codes_insert", "DROP TRIGGER stock_codes_delete", "DROP TRIGGER stock_codes_update",        \
    "CREATE TRIGGER stock_codes_insert AFTER INSERT ON stock_items WHEN " MORVATEK_STOCK_SEARCH_LIVE " BEGIN"      \
        MORVATEK_STOCK_CODES_ADD_NEW " END",                                                                       \
    "CREATE TRIGGER stock_codes_delete AFTER DELETE ON stock_items WHEN " MORVATEK_STOCK_SEARCH_LIVE " BEGIN"      \
        MORVATEK_STOCK_CODES_DROP_OLD " END",                                                                      \
    "CREATE TRIGGER stock_codes_update AFTER UPDATE OF " MORVATEK_STOCK_CODES_COLUMNS " ON stock_items WHEN "      \
        MORVATEK_STOCK_SEARCH_LIVE " BEGIN" MORVATEK_STOCK_CODES_DROP_OLD MORVATEK_STOCK_CODES_ADD_NEW " END"

// The same table kept on PostgreSQL, whose triggers call a function.
inline constexpr const char *kStockCodesPostgres[] = {
    "CREATE TABLE stock_codes (code TEXT NOT NULL, stock_id INTEGER NOT NULL, PRIMARY KEY (code, stock_id))",
    "CREATE OR REPLACE FUNCTION stock_codes_keep() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
    " IF TG_OP <> 'INSERT' THEN DELETE FROM stock_codes WHERE stock_id = OLD.id; END IF;"
    " IF TG_OP <> 'DELETE' THEN INSERT INTO stock_codes (code, stock_id) SELECT DISTINCT c, NEW.id FROM (VALUES ("
    MORVATEK_CODE_KEYS("NEW.", "), (") ")) v(c) WHERE c <> '' ON CONFLICT DO NOTHING; END IF;"
    " RETURN NULL; END $$",
    "CREATE TRIGGER stock_codes_keep AFTER INSERT OR DELETE OR UPDATE OF " MORVATEK_STOCK_CODES_COLUMNS
    " ON stock_items FOR EACH ROW EXECUTE FUNCTION stock_codes_keep()",
    "INSERT INTO stock_codes (code, stock_id) SELECT DISTINCT v.c, s.id FROM stock_items s, LATERAL (VALUES ("
    MORVATEK_CODE_KEYS("s.", "), (") ")) v(c) WHERE v.c <> '' ON CONFLICT DO NOTHING",
};

// Which code of an item matched a key, best first: its own code, its barcode, then the others.
enum class CodeField { Code, Barcode, Other };

// The items whose codes fold to each of `keys` (codeKey forms), in one query.
QHash<QString, QList<qint64>> itemsByCode(QSqlDatabase &db, const QStringList &keys);
