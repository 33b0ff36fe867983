// ps_law.cpp - the law detection's reading loop.
#include "converter/ps_law.h"

#include "converter/carry_reader.h"
#include "converter/ps_parse.h"

namespace kd::converter {

// A packet cut by the end of the bytes read so far is judged on the part
// that is there only when nothing more will come (the input ended or 4 MiB
// are read); otherwise it waits for its rest.
std::string detectG711(ByteSource& input) {
  std::string law = "pcm_alaw";
  (void)readCarried(input, kPSDetectLayout,
                    [&](std::span<const uint8_t> bytes, bool last) -> base::Result<ScanStep> {
                      LawJudgement judgement = judgeFirstAudioPayload(bytes, last);
                      if (judgement.law) law = *judgement.law;
                      return judgement.step;
                    });
  return law;
}

}  // namespace kd::converter
