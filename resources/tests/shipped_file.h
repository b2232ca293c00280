// The resource file the drivers ship, kestres.xrs from the build's library
// folder, opened as the drivers open it: as a data file.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

class ShippedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::SetLibraryDirectory(KEST_LIBRARY_DIR);
    file_ = LoadLibraryExW(TEXT("kestres.xrs"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(file_, nullptr);
  }
  void TearDown() override {
    if (file_ != nullptr) FreeLibrary(file_);
  }

  HMODULE file_ = nullptr;
};
