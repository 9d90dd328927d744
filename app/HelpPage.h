#pragma once
// The README as a page of its own, opened from the Help menu.

#include "Page.h"

namespace tolvane {

class HelpPage : public Page {
    Q_OBJECT

public:
    explicit HelpPage(const PageServices& services);
};

}   // namespace tolvane
