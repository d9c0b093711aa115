#pragma once
// The reception windows' names for the kit's list, title bar and picking-dialog pieces
// (shell/ui/DialogWidgets.h).
#include "shell/ui/DialogWidgets.h"

namespace zud::reception::ui {

using zud::ui::actionWithData;
using zud::ui::addButtonRow;
using zud::ui::FilteredGrid;
using zud::ui::framedDialogBody;
using zud::ui::keepDigitsOnly;
using zud::ui::ListView;
using zud::ui::makeUpperCase;
using zud::ui::moveListFromSearchBox;
using zud::ui::newTitleBar;
using zud::ui::searchModeMenu;
using zud::ui::SearchModeMenu;
using zud::ui::setSearchBoxMode;
using zud::ui::showSearchResult;
using zud::ui::TitleBar;
using zud::ui::UpperCaseValidator;

} // namespace zud::reception::ui
