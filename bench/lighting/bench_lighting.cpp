// CPU cost of the lighting preview's work: one wave step over the pad's 15
// lights (the mouse pad's and the headset's wave), one synchronised step, and
// building the headset's 12-report frame from 13 lights. The counter
// "core_fraction_at_pace" is the share of one core the step would take at its
// fastest pace (one step per tick for the mouse's wave, per 7 passes for the
// pad's), the figure the preview's 1 % budget is measured against.
#include <benchmark/benchmark.h>

#include <array>

#include "lighting/effect_steps.h"
#include "lighting/hub_light_frame.h"
#include "lighting/sync_lighting.h"

namespace {

using namespace zodez;
using namespace zodez::lighting;

LightSettings Wave(uint8_t multi) {
  LightSettings s;
  s.mode = 0;
  s.brightness = 3;
  s.speed = 4;
  s.effect = 1;
  s.multiColor = multi;
  s.red = 40;
  s.green = 200;
  s.blue = 90;
  return s;
}

// Share of one core at `stepsPerSecond`: CPU seconds per step x steps per
// second (iterations / pace, as a rate, inverted).
void ReportShare(benchmark::State& state, double stepsPerSecond) {
  state.counters["core_fraction_at_pace"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / stepsPerSecond,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

double PerSecond(std::chrono::microseconds interval) { return 1e6 / static_cast<double>(interval.count()); }

void BM_WaveStep15(benchmark::State& state) {
  const LightSettings s = Wave(static_cast<uint8_t>(state.range(0)));
  PreviewState preview;
  std::array<LightEntry, 15> entries{};
  for (auto _ : state) {
    WaveStep(s, preview, entries);
    benchmark::DoNotOptimize(entries.data());
    benchmark::ClobberMemory();
  }
  ReportShare(state, PerSecond(kTick));
}
BENCHMARK(BM_WaveStep15)->Arg(0)->Arg(1)->ArgName("multicolour");

void BM_HubWaveStep15(benchmark::State& state) {
  const LightSettings s = Wave(static_cast<uint8_t>(state.range(0)));
  PreviewState preview;
  std::array<LightEntry, 15> entries{};
  for (auto _ : state) {
    HubWaveStep(s, preview, entries);
    benchmark::DoNotOptimize(entries.data());
    benchmark::ClobberMemory();
  }
  ReportShare(state, PerSecond(kPass * kSlowThresholds[4]));
}
BENCHMARK(BM_HubWaveStep15)->Arg(0)->Arg(1)->ArgName("multicolour");

void BM_SyncBreathingStep(benchmark::State& state) {
  const SyncParameters p{CommonEffect::Breathing, 4, 4, 1, 0, {255, 0, 0}};
  SyncState sync;
  std::array<LightEntry, 15> entries{};
  LightTime now{0};
  for (auto _ : state) {
    const LightEntry e = SyncStep(p, sync, now);
    entries.fill(e);
    now += LightTime(16);
    benchmark::DoNotOptimize(entries.data());
    benchmark::ClobberMemory();
  }
  ReportShare(state, PerSecond(kTick));
}
BENCHMARK(BM_SyncBreathingStep);

void BM_BuildHubLightFrame(benchmark::State& state) {
  std::array<LightEntry, kHubLightCount> entries{};
  for (uint8_t i = 0; i < kHubLightCount; ++i)
    entries[i] = {static_cast<uint8_t>(20 * i), static_cast<uint8_t>(255 - 9 * i), 128, static_cast<uint8_t>(200 + i)};
  for (auto _ : state) {
    entries[0].strength = static_cast<uint8_t>(entries[0].strength + 1);
    HubLightFrame frame = BuildHubLightFrame(entries);
    benchmark::DoNotOptimize(frame.data());
  }
  ReportShare(state, 60);  // the stream sends at most 60 frames a second
}
BENCHMARK(BM_BuildHubLightFrame);

}  // namespace
