// CPmcTransStreamFactory: makes the encoder and decoder streams.
#include "pmc_trans_stream.h"

namespace {

// Both factory methods share one template, which allocates without throwing, so a failed
// allocation comes back as a null stream with kOutOfMemory in result instead of an exception.
template <class Stream>
IPmcSnmpStream* Create(NPmcResult::ECode* result) {
  Stream* stream = new (std::nothrow) Stream();
  pmc_report(result, stream == nullptr ? NPmcResult::kOutOfMemory : NPmcResult::kSuccess);
  return stream;
}

}  // namespace

IPmcSnmpStream* CPmcTransStreamFactory::create_encoder(NPmcResult::ECode* result) {
  return Create<CPmcTransEncodeStream>(result);
}

IPmcSnmpStream* CPmcTransStreamFactory::create_decoder(NPmcResult::ECode* result) {
  return Create<CPmcTransDecodeStream>(result);
}
