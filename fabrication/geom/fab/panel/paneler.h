#pragma once
// quillfab::paneler: the panel unfolding driver of command-line hosts. The
// classes on its road are declared here: the file-free panel manager
// (panel_manager.h) and the exception of its page budget
// (too_many_pages.h). The paneler's own run, console lines and cut files are
// not built yet.

namespace quillfab {

class paneler
{
public:
    class panel_manager;
    class too_many_pages_t;
};

}  // namespace quillfab
