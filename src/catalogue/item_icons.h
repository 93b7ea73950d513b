#pragma once
#include <QIcon>

// The flag icons of the item lists: RESIM = 1 (a picture exists), Y (new item: "Evet" / "Hayır")
// and K (on campaign). Drawn, like the status icons, so they need no resource file.
QIcon pictureIcon();
QIcon newItemIcon(bool isNew);
QIcon campaignIcon();
