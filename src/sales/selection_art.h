#pragma once
#include <QIcon>
#include <QPixmap>

// The pictures of the selection window, drawn so that they need no image files: one per workflow
// list (0 all customers, 1 basket, 2-7 the order states) and the search magnifier.
QIcon workflowIcon(int list);
QPixmap searchPicture();
