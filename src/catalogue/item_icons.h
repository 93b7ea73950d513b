#pragma once
#include <QIcon>

// The flag icons of the item lists: RESIM = 1 (a picture exists), Y (new item: "Evet" / "Hayır")
// and K (on campaign). Drawn, like the status icons, so they need no resource file.
QIcon pictureIcon();
// `icon` as one pixmap of the flag icons' size, so the grid does not scale it up to the row.
QIcon fixedSize(const QIcon &icon);
QIcon newItemIcon(bool isNew);
QIcon campaignIcon();
