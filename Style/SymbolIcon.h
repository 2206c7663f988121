#pragma once

#include <QIcon>
#include <string_view>

namespace orlet {

// A symbol of the symbol font as an icon for the desktop's windows and menus: drawn at any size
// in the palette's text colour (its disabled colour when disabled), so it follows light and dark
// themes. An unknown name gives a null icon.
class SymbolIcon {
public:
    static QIcon icon(std::string_view name);
};

} // namespace orlet
