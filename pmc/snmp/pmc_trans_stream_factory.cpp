// CPmcTransStreamFactory: hands out a new stream of either direction.
#include "snmp/pmc_trans_stream_factory.h"

#include "snmp/pmc_trans_decoder.h"
#include "snmp/pmc_trans_encoder.h"

IPmcSnmpStream* CPmcTransStreamFactory::create_encoder(NPmcResult::ECode* result) {
  return pmc_trans_stream::CreateEncoder(result);
}

IPmcSnmpStream* CPmcTransStreamFactory::create_decoder(NPmcResult::ECode* result) {
  return pmc_trans_stream::CreateDecoder(result);
}
