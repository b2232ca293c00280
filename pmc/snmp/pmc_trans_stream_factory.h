// CPmcTransStreamFactory: the "TransStream" factory the translator picks its
// encoder and decoder from.
#pragma once

#include "snmp/pmc_snmp_codec.h"
#include "snmp/pmc_trans_stream.h"

class CPmcTransStreamFactory final : public IPmcTranslateStreamFactory {
 public:
  const char* name() override { return NPmcTransStream::kName; }
  IPmcSnmpStream* create_encoder(NPmcResult::ECode* result) override;
  IPmcSnmpStream* create_decoder(NPmcResult::ECode* result) override;
};
