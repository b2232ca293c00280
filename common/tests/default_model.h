// The real data manager and a compiled model database opened as a model
// context: what the settings-core tests that build defaults share.
#pragma once

#include <string>

#include "config_file.h"
#include "driver_env.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"

namespace driver_env {

class DefaultModel : public DriverEnv {
 protected:
  ModelContext* context = nullptr;

  void SetUp() override {
    DriverEnv::SetUp();
    pt::MapDrive('L', KEST_DM_LIBRARY_DIR);
    pt::MapDrive('F', KEST_ITEM_FIXTURES);
    LoadDataManager();
  }

  void TearDown() override {
    Close();
    DriverEnv::TearDown();
  }

  // The package's default database, or a fixture of drive F:; with a
  // configuration file of the model in the driver folder when one is given.
  void Open(const char16_t* path = u"L:\\ZQM5530P.DDD", const std::string& config = std::string()) {
    Close();
    if (!config.empty()) WriteText(DriverFile(u"ZQM5530P.cfg"), config);
    context = DDD_OpenModelContextFromPath(W(path));
    ASSERT_NE(context, nullptr);
    WORD status = 0;
    LPWSTR name = DDD_GetModelName(context, &status);
    CFG_AttachContextTables(context, name);
    DDD_FreeMemory(name);
  }

  void Close() {
    if (context != nullptr) DDD_CloseModelContext(context);
    context = nullptr;
  }

  WText Text(WORD id) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(id, settings.data(), printer.data(), &type, &size, &value), DMA_OK) << id;
    return value != 0 ? WText(reinterpret_cast<LPCWSTR>(value)) : WText();
  }
};

}  // namespace driver_env
