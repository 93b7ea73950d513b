#pragma once
// The stock search index, as SQL shared by the schema migration and the catalogue load.
//
// stock_search is a contentless trigram index whose rowid is the item's search_rank: its position in
// (name, id) order, spread with gaps. A search that walks the index by rowid therefore meets the
// matches already in name order and stops at the first rows it needs, however many items match.
// Triggers keep it in step: a new or renamed item takes a rank in the gap between its neighbours
// (a little after the one before it, so items added in name order leave room for more); when no
// gap is left every item is renumbered. A bulk load sets 'stock_search_paused' in settings, which
// stops the triggers, and renumbers once at the end (rebuildStockSearch()).

// Evenly spread ranks below 2^62; the space above is left for items added at the end.
#define MORVATEK_STOCK_RENUMBER                                                                                   \
    "UPDATE stock_items SET search_rank = r.rank FROM (SELECT id, row_number() OVER (ORDER BY name, id)"          \
    " * (4611686018427387904 / ((SELECT count(*) FROM stock_items) + 1)) AS rank FROM stock_items) AS r"          \
    " WHERE r.id = stock_items.id"

// Every ranked item into the emptied index, in rowid order (the index writes ascending rowids fastest).
#define MORVATEK_STOCK_REFILL_EXCEPT(ID)                                                                          \
    "INSERT INTO stock_search (rowid, search_text) SELECT search_rank, search_text FROM stock_items"              \
    " WHERE search_rank IS NOT NULL AND id IS NOT " ID " ORDER BY search_rank"

#define MORVATEK_STOCK_SEARCH_EMPTY "INSERT INTO stock_search (stock_search) VALUES ('delete-all')"

// The triggers run unless a bulk load is under way.
#define MORVATEK_STOCK_SEARCH_LIVE "NOT EXISTS (SELECT 1 FROM settings WHERE key = 'stock_search_paused')"

// The rank between the item's neighbours in (name, id) order, NULL when they leave no room.
#define MORVATEK_STOCK_SLOT(ROW)                                                                                  \
    "(SELECT CASE WHEN n - p >= 2 THEN p + min(4294967296, (n - p) / 2) END FROM (SELECT"                        \
    " coalesce((SELECT search_rank FROM stock_items WHERE (name, id) < (" ROW ".name, " ROW ".id)"                 \
    " AND search_rank IS NOT NULL ORDER BY name DESC, id DESC LIMIT 1), 0) AS p,"                                 \
    " coalesce((SELECT search_rank FROM stock_items WHERE (name, id) > (" ROW ".name, " ROW ".id)"                 \
    " AND search_rank IS NOT NULL ORDER BY name, id LIMIT 1), 9223372036854775807) AS n))"

// Ranks the item; a ranked item enters the index (after a renumbering too, which leaves it out).
#define MORVATEK_STOCK_PLACE                                                                                      \
    " UPDATE stock_items SET search_rank = " MORVATEK_STOCK_SLOT("new") " WHERE id = new.id;"                     \
    " INSERT INTO stock_search (rowid, search_text) SELECT search_rank, search_text FROM stock_items"             \
    " WHERE id = new.id AND search_rank IS NOT NULL;"

#define MORVATEK_STOCK_UNINDEX_OLD                                                                                \
    " INSERT INTO stock_search (stock_search, rowid, search_text)"                                                \
    " SELECT 'delete', old.search_rank, old.search_text WHERE old.search_rank IS NOT NULL;"

// Part of version 24 of the schema: the rank index carries the folded text, so that words the trigram
// index cannot look up are checked on it without reading the item, and in rank order (the order the
// search meets them), so that neighbouring candidates share index pages.
#define MORVATEK_STOCK_RANK_TEXT_INDEX                                                                            \
    "DROP INDEX stock_items_search_rank",                                                                        \
    "CREATE INDEX stock_items_search_rank ON stock_items(search_rank, search_text)"

// Migration statements: the search index with its triggers over an existing catalogue.
#define MORVATEK_STOCK_SEARCH_SCHEMA                                                                              \
    "ALTER TABLE stock_items ADD COLUMN search_rank INTEGER",                                                    \
    "CREATE INDEX stock_items_search_rank ON stock_items(search_rank)",                                           \
    "CREATE INDEX stock_items_name ON stock_items(name, id)",                                                     \
    /* exact code and code prefix, already in name order within one code */                                      \
    "CREATE INDEX stock_items_code_rank ON stock_items(lower(code), search_rank, id)",                            \
    "CREATE VIRTUAL TABLE stock_search USING fts5(search_text, content='', tokenize='trigram')",                 \
    MORVATEK_STOCK_RENUMBER, MORVATEK_STOCK_REFILL_EXCEPT("NULL"),                                               \
    "CREATE TRIGGER stock_search_insert AFTER INSERT ON stock_items WHEN " MORVATEK_STOCK_SEARCH_LIVE " BEGIN"   \
        MORVATEK_STOCK_PLACE " END",                                                                              \
    "CREATE TRIGGER stock_search_delete AFTER DELETE ON stock_items WHEN " MORVATEK_STOCK_SEARCH_LIVE " BEGIN"   \
        MORVATEK_STOCK_UNINDEX_OLD " END",                                                                        \
    "CREATE TRIGGER stock_search_rename AFTER UPDATE OF name, id ON stock_items WHEN "                            \
        MORVATEK_STOCK_SEARCH_LIVE " AND (new.name IS NOT old.name OR new.id IS NOT old.id) BEGIN"                \
        MORVATEK_STOCK_UNINDEX_OLD MORVATEK_STOCK_PLACE " END",                                                   \
    "CREATE TRIGGER stock_search_retext AFTER UPDATE OF search_text ON stock_items WHEN "                         \
        MORVATEK_STOCK_SEARCH_LIVE " AND new.name IS old.name AND new.id IS old.id"                               \
        " AND old.search_rank IS NOT NULL BEGIN" MORVATEK_STOCK_UNINDEX_OLD                                      \
        " INSERT INTO stock_search (rowid, search_text) VALUES (old.search_rank, new.search_text); END",          \
    /* no gap left: every item renumbered and indexed again, but for the one whose trigger ranks it */            \
    "CREATE TRIGGER stock_search_renumber AFTER UPDATE OF search_rank ON stock_items WHEN "                       \
        MORVATEK_STOCK_SEARCH_LIVE " AND new.search_rank IS NULL BEGIN " MORVATEK_STOCK_SEARCH_EMPTY "; "         \
        MORVATEK_STOCK_RENUMBER "; " MORVATEK_STOCK_REFILL_EXCEPT("new.id") "; END"

// Version 25 of the schema: every character that occurs in any item's search text, in settings.
// The trigram index cannot look up a two-letter word, but every trigram holding it is the word with
// one of these characters before or after it, so the word becomes a lookup of those trigrams. The
// list only grows: an item bringing a character not yet in it appends its text from that character
// on (repeats are harmless); deleting items leaves the list a superset, which is still exact.
#define MORVATEK_STOCK_CHARS_KEY "stock_search_chars"
#define MORVATEK_STOCK_CHARS_NOW "(SELECT value FROM settings WHERE key = '" MORVATEK_STOCK_CHARS_KEY "')"
#define MORVATEK_STOCK_CHARS_ADD_NEW                                                                              \
    " UPDATE settings SET value = value || ltrim(new.search_text, value) WHERE key = '"                           \
    MORVATEK_STOCK_CHARS_KEY "';"
// Each step adds the first character not yet listed of the first text that has one.
#define MORVATEK_STOCK_CHARS_FILL                                                                                 \
    "INSERT OR REPLACE INTO settings (key, value) SELECT '" MORVATEK_STOCK_CHARS_KEY "', chars FROM (WITH RECURSIVE" \
    " a(chars) AS (SELECT '' UNION ALL SELECT chars || (SELECT substr(ltrim(search_text, chars), 1, 1)"           \
    " FROM stock_items WHERE ltrim(search_text, chars) <> '' LIMIT 1) FROM a WHERE chars IS NOT NULL)"            \
    " SELECT chars FROM a WHERE chars IS NOT NULL ORDER BY length(chars) DESC LIMIT 1)"
#define MORVATEK_STOCK_CHARS_SCHEMA                                                                               \
    MORVATEK_STOCK_CHARS_FILL,                                                                                    \
    "CREATE TRIGGER stock_search_chars_insert AFTER INSERT ON stock_items WHEN ltrim(new.search_text, "          \
        MORVATEK_STOCK_CHARS_NOW ") <> '' BEGIN" MORVATEK_STOCK_CHARS_ADD_NEW " END",                            \
    "CREATE TRIGGER stock_search_chars_update AFTER UPDATE OF search_text ON stock_items WHEN"                    \
        " ltrim(new.search_text, " MORVATEK_STOCK_CHARS_NOW ") <> '' BEGIN" MORVATEK_STOCK_CHARS_ADD_NEW " END"
