// main() of the test programs over the installer's window kit: the kit set up once for the
// whole program, exactly as the installer sets it up.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "ui/wizard_kit.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int result = 1;
  {
    nivora::WizardKit kit(GetModuleHandleW(nullptr));
    if (kit.Ready()) {
      result = RUN_ALL_TESTS();
    } else {
      std::fprintf(stderr, "the window kit could not load the UI resources\n");
    }
  }
  CoUninitialize();
  return result;
}
