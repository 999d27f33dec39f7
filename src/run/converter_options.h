// The converter's options from the settings of a run, for every way a run
// starts a conversion.
#pragma once

#include "cli/run_settings.h"
#include "codepages/kernel_variant.h"
#include "convert/converter.h"

namespace tranko {

inline ConverterOptions converterOptionsOf(const RunSettings& settings, KernelVariant kernels) {
  ConverterOptions options;
  options.inputPage = settings.inputPage;
  options.outputPage = settings.outputPage;
  options.passes = settings.passes();
  options.noPreambleSearch = settings.noCheck;
  options.byteOrderMark = settings.byteOrderMark;
  options.kernels = kernels;
  options.lineEnd = settings.lineEnd;
  options.lacking.nearest = settings.transliterate;
  if (settings.fill) {
    options.lacking.fill = true;
    options.lacking.fillText = sequenceOf(*settings.fill);
  }
  return options;
}

}  // namespace tranko
