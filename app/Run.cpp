/*
 * Carries out parsed options and gives the exit status: 0 on success, 1 after an exception. Dump
 * and check only read the two files; a run builds the trace, screen and form, lets Form_Load do
 * its work, then flushes the trace and writes the picture.
 */
#include "app/Run.h"

#include <iostream>
#include <memory>
#include <optional>

#include "app/Dump.h"
#include "app/PassLimit.h"
#include "app/TraceFile.h"
#include "base/Fault.h"
#include "platform/PngImage.h"
#include "platform/ProgramDirectory.h"
#include "playfield/Form1.h"
#include "playfield/MapFile.h"
#include "playfield/Module1.h"

namespace {

// --dump and --check: the start-up reading, without a window.
int ReadOnly(const Options& options, const std::filesystem::path& dir) {
  ReadMapFile(dir / "map.txt");
  clsEnemy enemy;
  enemy.LoadEnemy((dir / "plonket.xml").string());
  // Reached only when both reads returned without throwing, which is what "ok" stands for.
  std::cout << (options.What == Options::Action::Dump ? DumpJson(Map, enemy) : "ok") << std::endl;
  return 0;
}

std::unique_ptr<Screen> MakeScreen(const Options& options) {
  std::unique_ptr<Screen> screen =
      options.Headless ? MakeHeadlessScreen() : MakeWindowScreen(WindowOptions{options.Scale});
  if (options.Passes) screen = CloseAfterPasses(std::move(screen), *options.Passes);
  return screen;
}

}  // namespace

int Run(const Options& options) {
  // Declared outside the try so that the handler can use them, and in this order because locals
  // are destroyed in reverse: the form goes before the screen and trace it refers to.
  std::optional<TraceFile> trace;
  std::unique_ptr<Screen> screen;
  std::unique_ptr<Form1> form;
  try {
    const std::filesystem::path dir = options.Dir.value_or(ProgramDirectory());
    if (options.What != Options::Action::Run) return ReadOnly(options, dir);

    if (options.Trace) trace.emplace(*options.Trace);
    screen = MakeScreen(options);
    form = std::make_unique<Form1>(*screen, dir);
    if (trace) form->OnPassEnd = [&trace](const PassReport& pass) { trace->Row(pass); };

    form->Form_Load();

    if (trace) trace->Flush();
    if (options.Png) WritePng(*options.Png, form->picMain);
    return 0;
  } catch (const std::exception& fault) {
    // The rows of every completed pass reach the trace before the fault is told.
    try {
      if (trace) trace->Flush();
    } catch (const Fault&) {
    }
    std::cerr << "vantle: " << fault.what() << std::endl;
    if (options.Interactive() && screen && form) screen->ShowFault(fault.what(), form->picMain);
    return 1;
  }
}
