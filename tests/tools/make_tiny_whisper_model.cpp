// Writes a tiny Whisper model with random weights in the legacy ggml file
// format, q5_1-quantised: enough for the engine to load it and decode noise.
// The same output on every run: the weights come from a fixed-seed generator.
//
//   make_tiny_whisper_model <output file>
#include <ggml.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kVocab = 51865;       // the multilingual vocabulary size the engine expects
constexpr std::int32_t kTextTokens = 50257;  // ordinary tokens; the engine adds the special ones
constexpr std::int32_t kAudioContext = 1500;
// The width of a state vector. It has to divide by the number of heads (64 / 2 is 32 each) and by
// the 32 values of a q5_1 block.
constexpr std::int32_t kState = 64;
constexpr std::int32_t kHeads = 2;
constexpr std::int32_t kLayers = 1;
constexpr std::int32_t kTextContext = 448;
constexpr std::int32_t kMels = 80;
constexpr std::int32_t kFftBins = 201;
constexpr std::int32_t kEndOfText = 50257;  // of a multilingual vocabulary
// From this decoder position on, the model ends the text: a few words per segment.
constexpr std::int32_t kTextEnds = 8;

// The single source of the model's noise. Each number depends on how many were drawn before it, so
// adding, removing or reordering draws changes the weights that follow.
class Random {
 public:
  // splitmix64, mapped to [-1, 1)
  float next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The upper 24 bits, which a float holds exactly. 0 gives -1, and the largest value, 2^24 - 1,
    // gives 1 - 2^-23, so 1 itself is not reached.
    return static_cast<float>(z >> 40) / static_cast<float>(1ULL << 23) - 1.0F;
  }

 private:
  std::uint64_t state_ = 0x5EED;
};

// Writes the model front to back without going back, so the order of calls is the file's layout.
// It also owns the generator, which ties the weights to that order as well.
class ModelWriter {
 public:
  explicit ModelWriter(const char* path) : out_(path, std::ios::binary | std::ios::trunc) {}
  bool ok() const { return out_.good(); }

  // Written in the machine's own byte order, without conversion.
  void i32(std::int32_t value) { out_.write(reinterpret_cast<const char*>(&value), sizeof value); }
  void f32(float value) { out_.write(reinterpret_cast<const char*>(&value), sizeof value); }
  void bytes(const void* data, std::size_t size) {
    out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  // One tensor of random values around `offset`.
  void tensor(const std::string& name, ggml_type type, const std::vector<std::int32_t>& ne, float scale,
              float offset = 0) {
    // Fills the values in storage order, then leaves the writing to the overload below.
    std::vector<float> values(static_cast<std::size_t>(element_count(ne)));
    for (auto& value : values) value = offset + scale * random_.next();
    tensor(name, type, ne, values);
  }

  // One tensor: its header, then its data in `type`. ne[0] is the row length.
  void tensor(const std::string& name, ggml_type type, const std::vector<std::int32_t>& ne,
              const std::vector<float>& values) {
    const std::int64_t count = element_count(ne);
    // The header holds the number of dimensions, the name's length, the type, the dimensions and
    // then the name without a terminator. For decoder.ln.weight that is 1, 17, the type, 64 and
    // the 17 characters.
    i32(static_cast<std::int32_t>(ne.size()));
    i32(static_cast<std::int32_t>(name.size()));
    i32(type);
    for (auto n : ne) i32(n);
    bytes(name.data(), name.size());
    if (type == GGML_TYPE_F32) {
      bytes(values.data(), values.size() * sizeof(float));
    } else if (type == GGML_TYPE_F16) {
      std::vector<ggml_fp16_t> half(values.size());
      ggml_fp32_to_fp16_row(values.data(), half.data(), count);
      bytes(half.data(), half.size() * sizeof(ggml_fp16_t));
    } else {
      // Quantising works row by row: a {256, 64} tensor has 16,384 values in 64 rows. A q5_1 block
      // packs 32 values into 24 bytes, so a row of 256 takes 192 bytes. The row length has to be a
      // multiple of 32.
      const std::int64_t rows = count / ne[0];
      std::vector<char> quantised(ggml_row_size(type, ne[0]) * static_cast<std::size_t>(rows));
      const std::size_t written = ggml_quantize_chunk(type, values.data(), quantised.data(), 0, rows, ne[0], nullptr);
      bytes(quantised.data(), written);
    }
  }

  Random& random() { return random_; }

  static std::int64_t element_count(const std::vector<std::int32_t>& ne) {
    std::int64_t count = 1;
    for (auto n : ne) count *= n;
    return count;
  }

 private:
  std::ofstream out_;
  Random random_;
};

// Writes the id in base 26, lowest digit first, as letters, with a blank before even ids. 27 gives
// "bb" and 28 gives " cb". No two ids share a text, since the digits spell out the id.
std::string token_text(std::int32_t id) {
  if (id == 0) return " ";  // the engine looks this token up by its text
  std::string word = id % 2 == 0 ? " " : "";
  for (std::int32_t rest = id; rest > 0; rest /= 26) word.push_back(static_cast<char>('a' + rest % 26));
  return word;
}

// With a scale of 0 the weights are exactly 1 and the biases 0, which leaves the normalised values
// as they are. The numbers are drawn all the same and move the generator on.
void layer_norm(ModelWriter& w, const std::string& prefix) {
  w.tensor(prefix + ".weight", GGML_TYPE_F32, {kState}, 0.0F, 1.0F);
  w.tensor(prefix + ".bias", GGML_TYPE_F32, {kState}, 0.0F);
}

// Query, value and output have a bias, the key has none, as in Whisper's own layers. The engine
// finds tensors by name, so the names have to match exactly.
void attention(ModelWriter& w, const std::string& prefix) {
  constexpr float kWeight = 0.1F;
  w.tensor(prefix + ".query.weight", GGML_TYPE_Q5_1, {kState, kState}, kWeight);
  w.tensor(prefix + ".query.bias", GGML_TYPE_F32, {kState}, kWeight);
  w.tensor(prefix + ".key.weight", GGML_TYPE_Q5_1, {kState, kState}, kWeight);
  w.tensor(prefix + ".value.weight", GGML_TYPE_Q5_1, {kState, kState}, kWeight);
  w.tensor(prefix + ".value.bias", GGML_TYPE_F32, {kState}, kWeight);
  w.tensor(prefix + ".out.weight", GGML_TYPE_Q5_1, {kState, kState}, kWeight);
  w.tensor(prefix + ".out.bias", GGML_TYPE_F32, {kState}, kWeight);
}

// Widens the state from 64 to 256 and brings it back. ne[0] is the input width, hence {64, 256}
// for the first weight and {256, 64} for the second. The step between them, number 1, is the
// activation and has no weights.
void mlp(ModelWriter& w, const std::string& prefix) {
  constexpr float kWeight = 0.1F;
  layer_norm(w, prefix + ".mlp_ln");
  w.tensor(prefix + ".mlp.0.weight", GGML_TYPE_Q5_1, {kState, 4 * kState}, kWeight);
  w.tensor(prefix + ".mlp.0.bias", GGML_TYPE_F32, {4 * kState}, kWeight);
  w.tensor(prefix + ".mlp.2.weight", GGML_TYPE_Q5_1, {4 * kState, kState}, kWeight);
  w.tensor(prefix + ".mlp.2.bias", GGML_TYPE_F32, {kState}, kWeight);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_tiny_whisper_model <output file>\n");
    return 2;
  }
  ModelWriter w(argv[1]);

  w.i32(static_cast<std::int32_t>(GGML_FILE_MAGIC));
  // The reader takes these by position, so the order is fixed. State, heads and layers come twice,
  // for the encoder and then the decoder. The last value joins the file type with the quantisation
  // version, multiplied by its factor so that both can be read back.
  for (std::int32_t value :
       {kVocab, kAudioContext, kState, kHeads, kLayers, kTextContext, kState, kHeads, kLayers, kMels,
        static_cast<std::int32_t>(GGML_FTYPE_MOSTLY_Q5_1 + GGML_QNT_VERSION * GGML_QNT_VERSION_FACTOR)}) {
    w.i32(value);
  }

  w.i32(kMels);
  w.i32(kFftBins);
  // Filter weights stay at 0 or above: the random part lies in [-1, 1), so the result lies in [0,
  // 0.01).
  for (std::int32_t i = 0; i < kMels * kFftBins; ++i) w.f32(0.005F * (1.0F + w.random().next()));

  w.i32(kTextTokens);
  // A token's id is its place in this list; only the length and the text are stored. The list is
  // 1,608 entries shorter than kVocab.
  for (std::int32_t id = 0; id < kTextTokens; ++id) {
    const std::string text = token_text(id);
    w.i32(static_cast<std::int32_t>(text.size()));
    w.bytes(text.data(), text.size());
  }

  w.tensor("encoder.positional_embedding", GGML_TYPE_F32, {kState, kAudioContext}, 0.1F);
  // A kernel of width 3, then the input and output channels. The convolutions go out as 16-bit
  // floats, not quantised: a row of 3 could not fill a q5_1 block.
  w.tensor("encoder.conv1.weight", GGML_TYPE_F16, {3, kMels, kState}, 0.1F);
  w.tensor("encoder.conv1.bias", GGML_TYPE_F32, {1, kState}, 0.1F);
  w.tensor("encoder.conv2.weight", GGML_TYPE_F16, {3, kState, kState}, 0.1F);
  w.tensor("encoder.conv2.bias", GGML_TYPE_F32, {1, kState}, 0.1F);
  layer_norm(w, "encoder.ln_post");
  for (int layer = 0; layer < kLayers; ++layer) {
    const std::string block = "encoder.blocks." + std::to_string(layer);
    mlp(w, block);
    layer_norm(w, block + ".attn_ln");
    attention(w, block + ".attn");
  }

  // Late positions carry one strong direction (of zero mean, so that layer
  // normalisation keeps it), which the end-of-text token's embedding (tied to
  // the output) follows: decoding stops after a few tokens.
  auto direction = [](std::size_t i) { return i % 2 == 0 ? 1.0F : -1.0F; };
  std::vector<float> positions(static_cast<std::size_t>(kState * kTextContext));
  for (std::size_t i = 0; i < positions.size(); ++i) {
    // i / 64 is the position: 511 still belongs to position 7, 512 starts position 8, the first
    // late one. As 64 is even, the signs alternate the same way in each row.
    const bool late = static_cast<std::int32_t>(i) / kState >= kTextEnds;
    positions[i] = (late ? 3.0F * direction(i) : 0.0F) + 0.1F * w.random().next();
  }
  w.tensor("decoder.positional_embedding", GGML_TYPE_F32, {kState, kTextContext}, positions);
  // The cast comes before the product, so the 3,319,360 elements are counted in size_t.
  std::vector<float> tokens(static_cast<std::size_t>(kState) * kVocab);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // Row 50257 follows the direction, the others are noise. Against a state equal to the
    // direction it scores 64 × 0.5 = 32, while a noise row gets at most 64 × 0.1 = 6.4, so the end
    // of the text wins at late positions.
    tokens[i] = static_cast<std::int32_t>(i) / kState == kEndOfText ? 0.5F * direction(i) : 0.1F * w.random().next();
  }
  w.tensor("decoder.token_embedding.weight", GGML_TYPE_Q5_1, {kState, kVocab}, tokens);
  layer_norm(w, "decoder.ln");
  for (int layer = 0; layer < kLayers; ++layer) {
    const std::string block = "decoder.blocks." + std::to_string(layer);
    mlp(w, block);
    layer_norm(w, block + ".attn_ln");
    attention(w, block + ".attn");
    // A decoder block has a second attention, over the encoder's output, with a layer norm of its
    // own.
    layer_norm(w, block + ".cross_attn_ln");
    attention(w, block + ".cross_attn");
  }

  // A path that could not be opened ends up here too: writes to a failed stream do nothing and the
  // error stays set. The exit code is 1, against 2 for wrong arguments.
  if (!w.ok()) {
    std::fprintf(stderr, "make_tiny_whisper_model: could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
