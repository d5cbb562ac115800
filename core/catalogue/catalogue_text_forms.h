// Text forms (core/text/text_form.h) of the catalogue's own records and choices.
#pragma once

#include <string>

#include "core/catalogue/model.h"
#include "core/settings.h"
#include "core/text/text_form.h"
#include "core/view/date_range.h"
#include "core/view/filters.h"

namespace fotarium::core {

// KindFilter: All, Images, Videos.
void write_text_form(std::string& out, FilterKind kind);
void write_text_form(std::string& out, CullFilter cull);
void write_text_form(std::string& out, DateUnit unit);
// CalendarDay { year: 2024, month: 3, day: 1 }
void write_text_form(std::string& out, const IsoDate& day);
// Any, Today, …, Last(7, Days), Range(Some(CalendarDay { … }), None)
void write_text_form(std::string& out, const DateRange& range);
void write_text_form(std::string& out, const ProjectFilters& filters);
void write_text_form(std::string& out, SortKey key);
void write_text_form(std::string& out, GroupBy group);
void write_text_form(std::string& out, Flag flag);
void write_text_form(std::string& out, MediaKind kind);
// CullMarks { flag: Some(Pick), rating: Some(3) }
void write_text_form(std::string& out, const FileMark& marks);

}  // namespace fotarium::core
