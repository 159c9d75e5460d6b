// Hosts of the UI resources for the tests that draw them (the kit itself is started as the
// installer starts it, by tests/support/wizard_kit_main.cpp).
#ifndef NIVORA_TESTS_UI_RES_UI_KIT_SESSION_H
#define NIVORA_TESTS_UI_RES_UI_KIT_SESSION_H

#include <string>

#include "kit/souistd.h"
#include "support/message_pump.h"

namespace uitest {

// Creates the host window (not shown) and stops its animations, so that pumping messages
// does not redraw the window at every frame. False when the window cannot be created.
bool CreateStillHost(SOUI::SHostWnd& host);

// Folder for pictures a person looks at after the run: <build>\test-artifacts\ui_res.
std::wstring ArtifactFolder();

}  // namespace uitest

#endif
