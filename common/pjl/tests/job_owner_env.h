// What the job-owner tests share: the default database with default
// settings, a spooler with one printer on port "LPT1:", a resource module with
// both joining strings of the form job and a context over all of them.
#pragma once

#include <platform/testing.h>

#include <string>

#include "pjl/job_owner.h"
#include "pjl_test_env.h"

namespace jown_test {

using namespace pjl_test;

class JobOwnerEnv : public PjlEnv {
 protected:
  HANDLE hPrinter = nullptr;
  HMODULE resources = nullptr;
  char hookData[64] = {};

  void SetUp() override {
    PjlEnv::SetUp();
    pt::ConfigureSpooler(pt::OnePrinterWorld(W(u"Kest Office"), W(u"Kest Driver"), pt::SpoolerText()));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(W(u"Kest Office")), &hPrinter, nullptr));
    resources = RegisterResources(u"kestjownres.dll", true);
    OpenModel();
  }

  void TearDown() override {
    if (hPrinter != nullptr) ClosePrinter(hPrinter);
    if (resources != nullptr) FreeLibrary(resources);
    pt::ResetSpooler();
    PjlEnv::TearDown();
  }

  // A module whose string table holds string 12, and 5144 when asked.
  HMODULE RegisterResources(const char16_t* name, bool withTemplate) {
    pt::FakeModule module;
    module.strings[12] = u" - ";
    if (withTemplate) module.strings[5144] = u": ";
    pt::RegisterFakeModule(name, module);
    return LoadLibraryW(W(name));
  }

  JobOwnerContext Context() {
    JobOwnerContext owner = {};
    owner.hPrinter = hPrinter;
    owner.pModel = context;
    owner.pSettings = settings.data();
    owner.pPrinterSettings = printer.data();
    owner.pszDocumentName = W(u"Quarterly report");
    owner.hResources = resources;
    return owner;
  }

  // A cover file beside a fax file name of this driver; the fax file name is
  // setting 1799's value.
  WText CoverFile(const std::string& bytes) {
    WCHAR path[MAX_PATH + 1] = {};
    EXPECT_TRUE(UTIL_MakeTempFileName(path, W(u"ZQF")));
    WriteText(WText(path) + W(u".cw"), bytes);
    return path;
  }
};

}  // namespace jown_test
