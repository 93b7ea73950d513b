#pragma once
#include "demo_seed.h"

#include <QString>

// The database a search benchmark runs on. With MORVATEK_BENCH_KEEP=/path/file.sqlite the seeded
// catalogue is kept there between runs: a file seeded with other options (or not at all) is removed
// so that it is seeded afresh, a matching one is reused as it is. Without it, `fresh`.
QString benchCataloguePath(const QString &fresh, const DemoOptions &options);

// MORVATEK_BENCH_ITEMS stock items (default 1,000,000), no pictures, no workstation bound.
DemoOptions benchCatalogueOptions();
