// The job-owner record with the package's own hook, in the renderer's role:
// every build answers null, and the form job's text is joined by string 12.
#include <gtest/gtest.h>

#include "job_owner_env.h"

namespace jown_test {
namespace {

class JobOwnerRender : public JobOwnerEnv {};

TEST_F(JobOwnerRender, PackageHookGivesNothing) {
  OpenModel("JOWNMODEL");
  char text[81];
  SetText(435, W(u"0042"));
  for (DWORD jobType : {0u, 1u, 2u, 3u, 4u}) {
    Set(334, jobType);
    EXPECT_EQ(JOWN_BuildJobOwnerInfo(nullptr, hookData), nullptr);
    const JobOwnerContext owner = Context();
    EXPECT_EQ(JOWN_BuildJobOwnerInfo(&owner, hookData), nullptr) << jobType;
  }
  // The renderer joins the form job's name and text with string 12, and does
  // without template 5144.
  HMODULE bare = RegisterResources(u"kestjownbare.dll", false);
  JobOwnerContext owner = Context();
  owner.hResources = bare;
  ASSERT_EQ(JOWN_BuildStoredJobText(&owner, text), 1);
  EXPECT_EQ(std::string(text), "Form - 0042");
  FreeLibrary(bare);
}

}  // namespace
}  // namespace jown_test
