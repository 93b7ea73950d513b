#pragma once
// Admin verbs for what the dealer shows and offers: announce, advert, banner, marquee, rates,
// rates-import, add-document, outbox.
void registerInfoAdminVerbs();
