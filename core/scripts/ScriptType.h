#pragma once
// The command type codes; the same numbers are the command codes in experiment and block files.

namespace vork {

enum TScriptType : int {
  SEND = 0,
  SENDGPIB = 1,
  SENDRS232 = 2,
  SERIALPOLL = 3,
  READ = 4,
  PLOT = 5,
  CALCULATE = 6,
  WAIT = 7,
  LABEL = 8,
  REPEAT = 9,
  DECISION = 10,
  REPUNTIL = 11,
  INCREMENT = 12,
  IFTHEN = 13,
  ELSE = 14,
  ENDIF = 15,
  BLANK = 16,
  COMMENT = 17,
  READFILE = 18,
  SENDBINARY = 19,
  CLEARPLOT = 20,
  CONCATENATE = 21,
  CLEARDEVICEBUFFER = 22,
  OUTPUTTOFILE = 23,
  CREATENEWFILE = 24,
};

inline constexpr int kScriptTypeCount = 25;

} // namespace vork
