/*
 * Turns script text into steps. Each line is split into words, the first word is looked up in
 * kCommands, and Fill checks the word count and converts the rest into target, number, text, check
 * or expected. Any problem on a line is thrown as LineError and caught in ParseUiScript, which
 * then drops every step and returns only the error with its 1-based line. A script is therefore
 * either wholly parsed or empty, and blank or comment-only lines add no step.
 */
#include "app/ui_script_parser.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace zodez {
namespace {

// One hour in milliseconds, the upper bound for wait and wait-for times.
constexpr int kMaxWaitMs = 3600 * 1000;
constexpr std::array<const char*, 4> kKinds = {"mouse", "pad", "headset", "keyboard"};

struct CommandInfo {
  const char* name;
  UiCommand command;
};

// The same table serves name lookup while parsing and UiCommandName when printing errors.
constexpr std::array<CommandInfo, 13> kCommands = {{
    {"wait", UiCommand::Wait}, {"wait-for", UiCommand::WaitFor}, {"click", UiCommand::Click},
    {"type", UiCommand::Type}, {"key", UiCommand::Key}, {"select", UiCommand::Select},
    {"set", UiCommand::Set}, {"screenshot", UiCommand::Screenshot}, {"expect", UiCommand::Expect},
    {"plug", UiCommand::Plug}, {"unplug", UiCommand::Unplug}, {"notify", UiCommand::Notify},
    {"quit", UiCommand::Quit},
}};

// Thrown inside one line's parse; carries the reason.
struct LineError {
  QString why;
};

// The words of one line: blank-separated, "quoted" words keep their blanks,
// an unquoted word starting with # ends the line.
QStringList SplitWords(const QString& line) {
  QStringList words;
  qsizetype i = 0;
  const qsizetype n = line.size();
  while (i < n) {
    while (i < n && line[i].isSpace()) ++i;
    // # starts a comment only at the start of a word: a#b is one word, and a quoted # is kept.
    if (i >= n || line[i] == '#') break;
    QString word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        const QChar c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) {
          word += line[i++];
        } else {
          word += c;
        }
      }
      if (!closed) throw LineError{"a quote is not closed"};
      // Rejects "ab"cd as one word; an empty quoted word "" is allowed and gives an empty string.
      if (i < n && !line[i].isSpace()) throw LineError{"a closing quote must end its word"};
    } else {
      while (i < n && !line[i].isSpace()) word += line[i++];
    }
    words.append(word);
  }
  return words;
}

int Number(const QString& word, const char* what, int min, int max) {
  bool ok = false;
  // A 0x prefix in either case switches to base 16, so "0x1F" is 31; a sign is accepted, so "-5"
  // parses in base 10.
  const bool hex = word.startsWith("0x", Qt::CaseInsensitive);
  const long long value = hex ? word.mid(2).toLongLong(&ok, 16) : word.toLongLong(&ok, 10);
  // The range is checked in long long before narrowing, so very large values fail instead of
  // wrapping.
  if (!ok || value < min || value > max) {
    throw LineError{QStringLiteral("%1 must be a number from %2 to %3, not \"%4\"").arg(what).arg(min).arg(max).arg(word)};
  }
  return static_cast<int>(value);
}

bool IsKind(const QString& word) {
  for (const char* kind : kKinds) {
    if (word == QLatin1String(kind)) return true;
  }
  return false;
}

QString KindList() { return QStringLiteral("mouse, pad, headset or keyboard"); }

QString ControlName(const QString& word) {
  const qsizetype slash = word.indexOf('/');
  if (slash < 0) return word;
  const QString page = word.left(slash);
  if (!IsKind(page)) throw LineError{QStringLiteral("unknown page \"%1\" (use %2)").arg(page, KindList())};
  // Rejects "mouse/" and "mouse/a/b"; a name with no slash passes unchecked.
  if (slash + 1 >= word.size() || word.indexOf('/', slash + 1) >= 0) {
    throw LineError{QStringLiteral("\"%1\" is not PAGE/NAME").arg(word)};
  }
  return word;
}

QString Kind(const QString& word) {
  if (!IsKind(word)) throw LineError{QStringLiteral("unknown device kind \"%1\" (use %2)").arg(word, KindList())};
  return word;
}

bool Truth(const QString& word) {
  if (word == "true") return true;
  if (word == "false") return false;
  throw LineError{QStringLiteral("expected true or false, not \"%1\"").arg(word)};
}

std::optional<UiCheck> CheckNamed(const QString& word) {
  static const std::array<std::pair<const char*, UiCheck>, 5> checks = {{
      {"visible", UiCheck::Visible}, {"enabled", UiCheck::Enabled}, {"checked", UiCheck::Checked},
      {"selected", UiCheck::Selected}, {"text", UiCheck::Text},
  }};
  for (const auto& [name, check] : checks) {
    if (word == QLatin1String(name)) return check;
  }
  return std::nullopt;
}

// The word count a command takes, its usage, and the filling of a step.
void Fill(UiStep& step, const QStringList& w) {
  const auto need = [&](qsizetype min, qsizetype max, const char* usage) {
    // w[0] is the command, so MIN and MAX count arguments only: need(1, 1) for wait accepts
    // exactly two words.
    if (w.size() < min + 1 || w.size() > max + 1) {
      throw LineError{QStringLiteral("%1 %2: usage: %1 %3")
                          .arg(w[0], w.size() < min + 1 ? "needs more words" : "has too many words", usage)};
    }
  };
  switch (step.command) {
    case UiCommand::Wait:
      need(1, 1, "MS");
      step.number = Number(w[1], "MS", 0, kMaxWaitMs);
      break;
    case UiCommand::WaitFor:
      need(1, 2, "NAME [MS]");
      step.target = ControlName(w[1]);
      // Without MS, wait-for uses kUiScriptWaitForDefaultMs.
      step.number = w.size() > 2 ? Number(w[2], "MS", 0, kMaxWaitMs) : kUiScriptWaitForDefaultMs;
      break;
    case UiCommand::Click:
      need(1, 1, "NAME");
      step.target = ControlName(w[1]);
      break;
    case UiCommand::Type:
      need(2, 2, "NAME TEXT");
      step.target = ControlName(w[1]);
      step.text = w[2];
      break;
    case UiCommand::Key:
      need(1, 1, "KEYS");
      // Keys are not checked here; the runner parses them when the step runs.
      step.target = w[1];
      break;
    case UiCommand::Select:
      need(2, 2, "NAME INDEX");
      step.target = ControlName(w[1]);
      step.number = Number(w[2], "INDEX", 0, 1 << 20);
      break;
    case UiCommand::Set:
      need(2, 2, "NAME VALUE");
      step.target = ControlName(w[1]);
      // Negative values are accepted here; whether a value fits is decided by the control's range
      // when the step runs.
      step.number = Number(w[2], "VALUE", -(1 << 30), 1 << 30);
      break;
    case UiCommand::Screenshot:
      need(1, 1, "FILE");
      if (w[1].isEmpty()) throw LineError{"screenshot needs a file name"};
      step.target = w[1];
      break;
    case UiCommand::Expect: {
      need(2, 3, "NAME visible|enabled|checked|selected [true|false], or NAME text VALUE");
      step.target = ControlName(w[1]);
      const std::optional<UiCheck> check = CheckNamed(w[2]);
      if (!check) throw LineError{QStringLiteral("unknown check \"%1\" (use visible, enabled, checked, selected or text)").arg(w[2])};
      step.check = *check;
      if (step.check == UiCheck::Text) {
        // text needs its value even when it is empty, written as "".
        if (w.size() != 4) throw LineError{"expect NAME text needs the VALUE (quote it: \"\" for none)"};
        step.text = w[3];
      } else {
        // A missing true|false means true, so "expect ok visible" checks that ok is visible.
        step.expected = w.size() > 3 ? Truth(w[3]) : true;
      }
      break;
    }
    case UiCommand::Plug:
    case UiCommand::Unplug:
      need(1, 1, "KIND");
      step.target = Kind(w[1]);
      break;
    case UiCommand::Notify:
      need(2, 2, "KIND USAGE");
      step.target = Kind(w[1]);
      // USAGE may be 0 to 0xFFFF, written in decimal or hex.
      step.number = Number(w[2], "USAGE", 0, 0xFFFF);
      break;
    case UiCommand::Quit:
      need(0, 1, "[CODE]");
      step.number = w.size() > 1 ? Number(w[1], "CODE", 0, 255) : 0;
      break;
  }
}

}  // namespace

QString UiCommandName(UiCommand command) {
  for (const CommandInfo& info : kCommands) {
    if (info.command == command) return QLatin1String(info.name);
  }
  return {};
}

QString UiScriptErrorText(int line, const QString& why) {
  // A line of 0 or below marks a file-level error and prints no line number.
  if (line <= 0) return QStringLiteral("ui-script: %1").arg(why);
  return QStringLiteral("ui-script:%1: %2").arg(line).arg(why);
}

UiScript ParseUiScript(const QString& text) {
  UiScript script;
  const QStringList lines = text.split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    // Handles CRLF files: the \r left over from splitting on \n is removed.
    if (line.endsWith('\r')) line.chop(1);
    const int number = static_cast<int>(i + 1);
    try {
      const QStringList words = SplitWords(line);
      if (words.isEmpty()) continue;
      UiStep step;
      step.line = number;
      // The trimmed text is kept so that each step can be traced as it runs.
      step.source = line.trimmed();
      const auto known = std::find_if(kCommands.begin(), kCommands.end(),
                                      [&](const CommandInfo& info) { return words[0] == QLatin1String(info.name); });
      if (known == kCommands.end()) throw LineError{QStringLiteral("unknown command \"%1\"").arg(words[0])};
      step.command = known->command;
      Fill(step, words);
      script.steps.push_back(std::move(step));
    } catch (const LineError& error) {
      // Steps parsed before the bad line are dropped, so a caller never gets half a script.
      script.steps.clear();
      script.errorLine = number;
      script.error = error.why;
      return script;
    }
  }
  return script;
}

}  // namespace zodez
