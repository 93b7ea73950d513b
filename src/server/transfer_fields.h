#pragma once

// A transfer object lists its fields once, as X(kind, type, name, initial value) entries of a
// macro MORVATEK_FIELDS_<CLASS>(X); kind is PLAIN, or DATE for a day-count double. These expand
// such a list into the members and into the member-wise copy; field_table.h's TRANSFER_ENTRY
// expands it into the JSON field table.
#define TRANSFER_MEMBER(kind, Type, Name, Init) Type Name = Init;
#define TRANSFER_COPY(kind, Type, Name, Init) Name = source.Name;
