#pragma once
#include <QString>

// Where the jump text of an announcement or an opening advert leads. The markers are compared
// exactly (a blank before "#KAMPANYA#" makes it a search text); a text of blanks leads nowhere.
enum class JumpKind { None, Campaign, NewItems, Search };
JumpKind jumpKind(const QString &text);
