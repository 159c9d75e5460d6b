// One kit application for the whole test program, as in the installer.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "ui_kit_session.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  OleInitialize(nullptr);
  int result;
  {
    uitest::UiKitSession session;
    if (!session.Ready()) {
      fprintf(stderr, "the window kit could not load the UI resources\n");
      result = 1;
    } else {
      result = RUN_ALL_TESTS();
    }
  }
  OleUninitialize();
  return result;
}
