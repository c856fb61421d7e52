// The search, the dead-end analysis, the check of the canonical form, and replays.
#include "tests/explore/explorer.h"

#include <sanitizer/common_interface_defs.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "frame/frame.h"
#include "tests/explore/bridge.h"
#include "tests/explore/picker_model.h"
#include "standin/fake_input.h"

namespace explore {

namespace {

constexpr uint32_t NoNode = UINT32_MAX;
// One transition in this many, the concrete situation it reached is checked
// against the canonical one that stands for it.
constexpr uint64_t SoundnessEvery = 61;
constexpr int SoundnessSteps = 3;
// A configuration that grows past this has no fixpoint worth waiting for.
constexpr size_t StateLimit = 8000000;

struct Node {
  uint32_t parent;
  uint16_t input;
  uint8_t swapped;  // the successor was stored with characters 0 and 1 exchanged
  uint8_t pad;
  uint32_t depth;
};

// Edge flags for the dead-end analysis.
constexpr uint8_t EdgeAllowed = 1;     // a player's own doing: no reset, no idle gap, no host change
constexpr uint8_t EdgeConfirms0 = 2;   // player 1 confirmed a palette
constexpr uint8_t EdgeConfirms1 = 4;   // player 2 confirmed a palette

Input SwapInput(Input in) {
  if (in.kind == InputKind::Pick || in.kind == InputKind::Present || in.kind == InputKind::UsedClear ||
      in.kind == InputKind::Place) {
    if (in.character < 2) in.character = static_cast<uint8_t>(1 - in.character);
  }
  return in;
}

// For a sanitizer report, which ends the process: where the search stood.
struct Whereabouts {
  const Configuration* config;
  const std::vector<Node>* nodes;
  uint32_t node;
  int input;
  const char* replayFile;
} Searching{};

// `realSwapped` (may be null): at the path's end, the real situation is
// the stored one with characters 0 and 1 exchanged.
std::vector<Input> PathTo(const Configuration& config, const std::vector<Node>& nodes, uint32_t node, int last,
                          bool* realSwapped = nullptr) {
  std::vector<const Node*> edges;
  for (uint32_t n = node; nodes[n].parent != NoNode; n = nodes[n].parent) edges.push_back(&nodes[n]);
  std::vector<Input> out;
  bool swapped = false;  // the real situation is the stored one with characters exchanged
  for (size_t i = edges.size(); i-- > 0;) {
    const Input in = config.alphabet[edges[i]->input];
    out.push_back(swapped ? SwapInput(in) : in);
    if (edges[i]->swapped) swapped = !swapped;
  }
  if (last >= 0) out.push_back(swapped ? SwapInput(config.alphabet[last]) : config.alphabet[last]);
  if (realSwapped != nullptr) *realSwapped = swapped;
  return out;
}

void OnSanitizerDeath() {
  if (Searching.config == nullptr || Searching.nodes == nullptr) return;
  const std::vector<Input> path = PathTo(*Searching.config, *Searching.nodes, Searching.node, Searching.input);
  std::fprintf(stderr, "explore: %s: promise broken: no-sanitizer-report; the replay:\n", Searching.config->name.c_str());
  WriteReplay(stderr, *Searching.config, path);
  if (Searching.replayFile != nullptr) {
    if (FILE* f = std::fopen(Searching.replayFile, "w")) {
      WriteReplay(f, *Searching.config, path);
      std::fclose(f);
      std::fprintf(stderr, "explore: replay written to %s\n", Searching.replayFile);
    }
  }
}

// One input from the situation the plug-in holds now: what it showed, and
// whether every promise held.
struct Transition {
  Observation seen;
  Situation after;
  ModelStep model;
  bool held;
};
Transition Step(const World& world, const Situation& before, const Input& in, Broken* broken) {
  Transition t{};
  t.seen = Apply(in);
  t.held = CheckRanges(world, broken);
  bool stray = false;
  t.after = Capture(world, &stray);
  t.model = ModelApply(world, before, in);
  t.held = t.held && CheckPromises(world, before, in, t.seen, t.after, stray, t.model, broken);
  return t;
}

bool FreePalette(const World& world, const Situation& s, int player) {
  const PickerView& v = s.pickers[player];
  if (!v.open) return false;
  for (int q = 0; q < world.profiles[v.character].pageCount * SlotsPerPage; ++q) {
    if (!ModelPaletteExists(world, s, v.character, q)) continue;
    bool taken = false;
    for (int i = 0; i < s.takenCount; ++i) taken = taken || (s.taken[i].character == v.character && s.taken[i].palette == q);
    if (!taken) return true;
  }
  return false;
}

// The concrete situation a transition reached (the plug-in holds it now)
// against the canonical one that stands for it: a few inputs must show the
// same from both. `inputs` empty: they are drawn from `seed` among those
// that apply, and handed back (a failure's replay holds them); else those
// given are run (a replay). The next transition sets the plug-in up afresh.
bool CanonicalFormHolds(const World& world, const Configuration& config, const Situation& canonical, bool swapped,
                        uint64_t seed, std::vector<Input>* inputs, Broken* broken) {
  const bool given = !inputs->empty();
  const size_t steps = given ? inputs->size() : SoundnessSteps;
  std::vector<Observation> seen(steps);
  std::vector<Situation> reached(steps);
  bool stray = false;
  Situation at = canonical;
  for (size_t i = 0; i < steps; ++i) {
    if (!given) {
      Input drawn;
      do {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        drawn = config.alphabet[(seed >> 33) % config.alphabet.size()];
      } while (!Applicable(drawn, at));
      inputs->push_back(drawn);
    }
    seen[i] = Apply((*inputs)[i]);
    bool unused = false;
    at = reached[i] = Canonical(world, Capture(world, &stray), &unused);
  }

  Realise(world, canonical);
  for (size_t i = 0; i < steps; ++i) {
    const Input& in = (*inputs)[i];
    const Observation o = Apply(swapped ? SwapInput(in) : in);
    bool unused = false;
    const Situation s = Canonical(world, Capture(world, &stray), &unused);
    if (!(o == seen[i]) || !(s == reached[i])) {
      broken->promise = "canonical-form-sound";
      broken->detail = "after " + Token(in) + " a concrete situation and its canonical one differ:\n  concrete:  " +
                       Describe(seen[i]) + "; " + Describe(reached[i]) + "\n  canonical: " + Describe(o) + "; " +
                       Describe(s);
      return false;
    }
  }
  return true;
}

}  // namespace

void WriteReplay(FILE* out, const Configuration& config, const std::vector<Input>& inputs) {
  std::fprintf(out, "# the inputs from a clean load (scripts/explore.sh --replay FILE runs them)\nconfig %s\n",
               config.name.c_str());
  for (const Input& in : inputs) std::fprintf(out, "%s\n", Token(in).c_str());
}

void NoteSanitizerDeathReplay(const char* replayFile) {
  Searching.replayFile = replayFile;
  __sanitizer_set_death_callback(OnSanitizerDeath);
}

size_t Replay(const Configuration& config, const std::vector<Input>& inputs, Broken* broken, std::string* log) {
  const World& world = TheWorld;
  testhost::ResetPluginRecord();
  Realise(world, CleanLoad(world));
  for (size_t i = 0; i < inputs.size(); ++i) {
    bool stray = false;
    const Situation before = Capture(world, &stray);
    if (inputs[i].kind == InputKind::CanonicalCheck) {
      // The rest of the replay is the sampled check: from here, and from the
      // canonical situation that stands for here.
      bool swapped = false;
      const Situation canonical = Canonical(world, before, &swapped);
      std::vector<Input> sampled(inputs.begin() + static_cast<std::ptrdiff_t>(i) + 1, inputs.end());
      const bool held = CanonicalFormHolds(world, config, canonical, swapped, 0, &sampled, broken);
      if (log != nullptr) {
        *log += "  " + Token(inputs[i]) + ": the " + std::to_string(sampled.size()) +
                " inputs below, from here and from its canonical situation: " + (held ? "the same" : "they differ") + "\n";
        for (const Input& in : sampled) *log += "      " + Token(in) + "\n";
      }
      return held ? inputs.size() : i;
    }
    const Transition t = Step(world, before, inputs[i], broken);
    if (log != nullptr) *log += "  " + Token(inputs[i]) + ": " + Describe(t.seen) + "\n      " + Describe(t.after) + "\n";
    if (!t.held) return i;
  }
  (void)config;
  return inputs.size();
}

Exploration Explore(const Configuration& config) {
  const auto start = std::chrono::steady_clock::now();
  const World& world = TheWorld;
  Exploration result;
  const size_t K = config.alphabet.size();

  std::vector<Situation> states;
  std::vector<Node> nodes;
  std::vector<uint32_t> next;  // K a state: where each input leads, NoNode where it means nothing
  std::vector<uint8_t> edges;  // K a state: EdgeAllowed, EdgeConfirms*
  std::unordered_map<Situation, uint32_t, SituationHash> index;
  Searching.config = &config;
  Searching.nodes = &nodes;

  testhost::ResetPluginRecord();
  bool swapped = false;
  const Situation first = Canonical(world, CleanLoad(world), &swapped);
  states.push_back(first);
  nodes.push_back(Node{NoNode, 0, 0, 0, 0});
  index.emplace(first, 0);

  for (uint32_t u = 0; u < states.size(); ++u) {
    if (states.size() > StateLimit) {
      result.held = false;
      result.broken.promise = "fixpoint";
      result.broken.detail = "no fixpoint within " + std::to_string(StateLimit) + " states; the path shown reaches one of the last";
      result.replay = PathTo(config, nodes, static_cast<uint32_t>(states.size() - 1), -1);
      break;
    }
    const Situation before = states[u];
    for (size_t k = 0; k < K; ++k) {
      const Input& in = config.alphabet[k];
      if (!Applicable(in, before)) {
        next.push_back(NoNode);
        edges.push_back(0);
        continue;
      }
      Searching.node = u;
      Searching.input = static_cast<int>(k);
      Realise(world, before);
      Broken broken;
      const Transition t = Step(world, before, in, &broken);
      ++result.transitions;
      bool held = t.held;
      const Situation after = Canonical(world, t.after, &swapped);
      std::vector<Input> sampled;
      if (held && result.transitions % SoundnessEvery == 0) {
        ++result.soundnessSamples;
        held = CanonicalFormHolds(world, config, after, swapped, result.transitions, &sampled, &broken);
      }
      if (!held) {
        result.held = false;
        result.broken = broken;
        bool realSwapped = false;
        result.replay = PathTo(config, nodes, u, static_cast<int>(k), &realSwapped);
        if (std::string(broken.promise) == "canonical-form-sound") {
          // The sampled inputs, in the real path's terms, after the marker.
          result.replay.push_back(Input{InputKind::CanonicalCheck, 0, 0, 0, 0, 0});
          for (const Input& in : sampled) result.replay.push_back(realSwapped ? SwapInput(in) : in);
        }
        break;
      }
      auto found = index.find(after);
      uint32_t v;
      if (found == index.end()) {
        v = static_cast<uint32_t>(states.size());
        states.push_back(after);
        nodes.push_back(Node{u, static_cast<uint16_t>(k), static_cast<uint8_t>(swapped), 0, nodes[u].depth + 1});
        index.emplace(after, v);
        if (nodes[v].depth > result.deepest) result.deepest = nodes[v].depth;
      } else {
        v = found->second;
      }
      next.push_back(v);
      uint8_t flags = 0;
      const bool hostDoing = in.kind == InputKind::Reset || in.kind == InputKind::Wrap ||
                             in.kind == InputKind::Present || in.kind == InputKind::UsedClear ||
                             (in.kind == InputKind::Tick && in.value > rules::IdleGapMs);
      if (!hostDoing && !t.model.idleGap) flags |= EdgeAllowed;
      if (in.kind == InputKind::Hold || in.kind == InputKind::Other || in.kind == InputKind::Tap) {
        for (int call = 0; call < t.seen.selectCalls && call < 2; ++call) {
          if (t.seen.results[call] >= 0) flags |= in.player == 0 ? EdgeConfirms0 : EdgeConfirms1;
        }
      }
      edges.push_back(flags);
    }
    if (!result.held) break;
  }
  result.states = states.size();
  Searching.nodes = nullptr;

  if (result.held) {
    // Who can still confirm: backwards from every allowed edge that confirms,
    // over allowed edges only.
    const size_t n = states.size();
    std::vector<uint32_t> start(n + 1, 0), preds;
    for (size_t e = 0; e < next.size(); ++e) {
      if (next[e] != NoNode && (edges[e] & EdgeAllowed)) ++start[next[e] + 1];
    }
    for (size_t i = 0; i < n; ++i) start[i + 1] += start[i];
    preds.resize(start[n]);
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t e = 0; e < next.size(); ++e) {
      if (next[e] != NoNode && (edges[e] & EdgeAllowed)) preds[fill[next[e]]++] = static_cast<uint32_t>(e / K);
    }
    for (int player = 0; player < 2 && result.held; ++player) {
      if (!(config.deadEndPlayers & (1 << player))) continue;
      const uint8_t confirms = player == 0 ? EdgeConfirms0 : EdgeConfirms1;
      std::vector<uint8_t> can(n, 0);
      std::vector<uint32_t> queue;
      for (size_t e = 0; e < next.size(); ++e) {
        const uint32_t u = static_cast<uint32_t>(e / K);
        if ((edges[e] & EdgeAllowed) && (edges[e] & confirms) && !can[u]) can[u] = 1, queue.push_back(u);
      }
      for (size_t q = 0; q < queue.size(); ++q) {
        for (uint32_t i = start[queue[q]]; i < start[queue[q] + 1]; ++i) {
          if (!can[preds[i]]) can[preds[i]] = 1, queue.push_back(preds[i]);
        }
      }
      for (uint32_t u = 0; u < n; ++u) {
        if (can[u] || !FreePalette(world, states[u], player)) continue;
        result.held = false;
        result.broken.promise = "no-dead-end";
        result.broken.detail = "player " + std::to_string(player + 1) +
                               " has a free palette, but no inputs of the players confirm one: " + Describe(states[u]);
        result.replay = PathTo(config, nodes, u, -1);
        break;
      }
    }
  }
  Searching.config = nullptr;

  if (!result.held) {
    // The failure must show again from a clean load, as a person would run it.
    Broken again;
    const size_t at = Replay(config, result.replay, &again, nullptr);
    const std::string promise = result.broken.promise;
    size_t breaksAt = result.replay.size() - 1;  // the input that breaks it: the last, or the check's marker
    for (size_t i = 0; i < result.replay.size(); ++i) {
      if (result.replay[i].kind == InputKind::CanonicalCheck) breaksAt = i;
    }
    result.replayConfirmed = promise == "no-dead-end" || promise == "fixpoint"
                                 ? at == result.replay.size()
                                 : at == breaksAt && again.promise == promise;
    if (!result.replayConfirmed && at < result.replay.size()) result.replay.resize(at + 1);
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace explore
