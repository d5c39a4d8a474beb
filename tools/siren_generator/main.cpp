// Writes the recorder's alarm sound, "Siren1.wav": a wailing two-second siren, 16-bit mono PCM
// at 22,050 Hz. The pitch swings around a centre tone once a second; over each swing the wave
// makes a whole number of cycles, so the file loops without a click, as the alarm plays it.
// The file is committed in resources/sound; after a change here run:
//   cmake --build <build> --target regenerate_siren
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr int kSeconds = 2;
constexpr double kCentreHz = 900.0;  // whole cycles per one-second swing
constexpr double kSwingHz = 350.0;
constexpr double kSwingSeconds = 1.0;
constexpr double kLevel = 0.55;

void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

std::vector<int16_t> Siren() {
    const double pi = std::acos(-1.0);
    std::vector<int16_t> samples(static_cast<std::size_t>(kRate) * kSeconds);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Phase is the integral of centre + swing * sin(2 pi t / T).
        const double cycles = kCentreHz * t + kSwingHz * kSwingSeconds / (2 * pi) *
                                                  (1 - std::cos(2 * pi * t / kSwingSeconds));
        const double phase = 2 * pi * cycles;
        // A little of the third harmonic gives the tone its edge.
        const double wave = 0.8 * std::sin(phase) + 0.2 * std::sin(3 * phase);
        samples[i] = static_cast<int16_t>(std::lround(wave * kLevel * 32767.0));
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::vector<int16_t> samples = Siren();
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
    std::vector<uint8_t> file;
    file.insert(file.end(), {'R', 'I', 'F', 'F'});
    PutLittle(file, 36 + dataBytes, 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLittle(file, 16, 4);  // format chunk size
    PutLittle(file, 1, 2);   // PCM
    PutLittle(file, 1, 2);   // mono
    PutLittle(file, kRate, 4);
    PutLittle(file, kRate * 2, 4);  // bytes a second
    PutLittle(file, 2, 2);          // bytes a frame
    PutLittle(file, 16, 2);         // bits a sample
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    PutLittle(file, dataBytes, 4);
    for (int16_t sample : samples) {
        PutLittle(file, static_cast<uint16_t>(sample), 2);
    }
    const std::string path = std::string(argv[1]) + "/Siren1.wav";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
