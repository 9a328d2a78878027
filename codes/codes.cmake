# The codes: one eccfit_code() entry each (cmake/codes.cmake says what the
# fields mean). The order is the programs' order wherever they are listed.
# A code is its entry here, plus its model and fault data.

eccfit_code(secded
  PROGRAM eccfit_bitwise
  BANNER SECDED
  HELP "Print the class rates of a rank of 18 devices under a bit-level SECDED code,
rescaled to a total of 40.33 FIT and multiplied by SCALE."
  KIND fixed  # takes the scale alone; MODEL_class_rates() gives its rates
  MODEL secded
  HEADER secded/secded_model.h
  LIBRARY eccfit_secded
  PAGE eccfit_bitwise.1  # a page of its own, in man/
  OVERVIEW [=[A rank of 18 devices under a bit-level SECDED code, from built-in fault
data; it takes the scale factor alone.]=])

eccfit_code(single_chip
  PROGRAM eccfit_symbol_one
  BANNER ChipkillSC
  HELP "Print the class rates of a rank under a single-chip-correct symbol code,
rescaled to a total of 40.33 FIT and multiplied by SCALE."
  KIND symbol  # the fourteen fields; MODEL_inputs, make_MODEL_inputs, MODEL_class_rates
  MODEL single_chip
  HEADER symbol/single_chip_model.h
  LIBRARY eccfit_symbol
  WIDTHS x4=36 x8=18
  # The shared symbol-code page, man/eccfit_symbol.1.in, filled in.
  SUMMARY single-chip-correct
  PAGE_MODEL [=[the faults of one device.
Pairs of faulty devices are detected with a fixed coverage and are silent
otherwise; three or four faulty devices are silent.]=]
  EXAMPLE_SDC [=[SDC_tr:4.64912e\-11
SDC_pr:5.53704e\-11]=]
  BATCH_SDC_X4 [=[2.497e\-11,2.497e\-11]=]
  BATCH_SDC_X8 [=[2.51e\-11,2.51e\-11]=]
  OVERVIEW [=[A rank of 36 (x4) or 18 (x8) devices under a single-chip-correct symbol
code, from a scale factor, the device width and twelve FIT rates, one
transient/permanent pair per fault mode 0 to 5.]=])

eccfit_code(double_chip
  PROGRAM eccfit_symbol_two
  BANNER ChipkillDC
  HELP "Print the class rates of a rank under a double-chip-detect symbol code,
rescaled to a total of 40.33 FIT and multiplied by SCALE."
  KIND symbol
  MODEL double_chip
  HEADER symbol/double_chip_model.h
  LIBRARY eccfit_symbol
  WIDTHS x4=36 x8=18
  SUMMARY double-chip-detect
  PAGE_MODEL [=[the faults of one device and detects the pairs of faulty devices it
counts; three or four faulty devices are silent.]=]
  EXAMPLE_SDC [=[SDC_tr:1.81491e\-13
SDC_pr:2.57041e\-13]=]
  BATCH_SDC_X4 [=[8.059e\-14,8.059e\-14]=]
  BATCH_SDC_X8 [=[8.064e\-14,8.064e\-14]=]
  OVERVIEW [=[The same inputs under a double-chip-detect symbol code.]=])
