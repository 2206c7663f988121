#pragma once

#include <QUrl>

namespace orlet {

// What a shelf tile does with its file beyond dragging it. Files are file URLs, which carry
// names that are not UTF-8 byte for byte (see FileDrop); anything else is refused with a log
// line naming it.
class FileActions {
public:
    virtual ~FileActions() = default;

    // Opens the file with the desktop's default application for its type.
    virtual void open(const QUrl& file) = 0;
    // Shows the file selected in the file manager, or else opens the folder holding it.
    virtual void showInFolder(const QUrl& file) = 0;
};

} // namespace orlet
