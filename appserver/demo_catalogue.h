#pragma once
#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QVariantList>

// The generated demo catalogue: one item of stock_items per call, in the column order of
// kStockColumns, drawn from `rng` only, so a fixed seed gives a fixed catalogue.
inline constexpr const char *kStockColumns =
    "id, code, name, other_name, brand, model, finish_code, oem1, oem2, oem3, oem4, oem_no, maker_code,"
    " dp_code, p_code, barcode, unit, main_group, special_code, vat_rate, list_price, campaign_price,"
    " cost_price, cost_currency, is_new, campaign, quantity, status, has_picture, search_text";
inline constexpr int kStockColumnCount = 30;
// Positions in that order of the flags the seed looks at.
inline constexpr int kStockIsNewColumn = 24;
inline constexpr int kStockCampaignColumn = 25;
inline constexpr int kStockHasPictureColumn = 28;

QVariantList demoStockItem(QRandomGenerator &rng, qint64 id, bool hasPicture);

// A JPEG picture for item `id`: a shaded part drawn from the id alone.
QByteArray demoPicture(qint64 id);
