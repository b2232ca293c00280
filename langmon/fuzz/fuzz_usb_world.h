// What the language monitor's fuzz targets on a USB port share: the
// spooler's world of one bidirectional printer of the monitor's model on the
// port, and the printer's node linked to the fake kestsm as a monitored
// printer's node is (without a notification thread).
#pragma once

#include <platform/testing.h>

#include "lm_helpers.h"
#include "lm_model_table.h"
#include "printers/lm_printers.h"

inline void LmFuzzUsbWorld(const char16_t* port, const char16_t* printerName, const char16_t* driverName) {
  namespace t = platform::testing;
  t::SpoolerDescription world;
  t::SpoolerDriver driver;
  driver.name = driverName;
  world.drivers.push_back(driver);
  world.ports.push_back({port, u"USB Monitor", u"Virtual printer port for USB", PORT_TYPE_WRITE | PORT_TYPE_READ});
  t::SpoolerPrinter printer;
  printer.name = printerName;
  printer.port = port;
  printer.driver = driverName;
  printer.attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI;
  world.printers.push_back(printer);
  t::ConfigureSpooler(world);
}

// The printer's node with a manager of the fake kestsm (installed, and
// knowing the printer), of the monitor's own model, first on the port.
inline void LmFuzzAttachNode(PortRecord* record, const char16_t* printerName) {
  auto* node = static_cast<PrinterNode*>(LM_Alloc(sizeof(PrinterNode)));
  if (node == nullptr) return;
  node->printerName = LM_DupStringW(printerName);
  LM_SetModelMask(&node->modelMaskLow, &node->modelMaskHigh, LM_OWN_MODEL_LOW, LM_OWN_MODEL_HIGH);
  LM_LoadStatusLibrary(node);
  LM_OpenStatusManager(node);
  OpenPrinterW(node->printerName, &node->printer, nullptr);
  LM_LockEnter(record);
  node->next = record->nodes;
  record->nodes = node;
  LM_LockLeave(record);
}
