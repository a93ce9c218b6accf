/*
 * Turns the argument list into a CommandLine by walking it once from left to right. A table maps
 * each option name to a small handler, which pulls its values from a shared Arguments cursor; the
 * cursor checks them and names the current option when it refuses one. Handlers write straight
 * into the result, except that the record count and the readings file wait in locals until the
 * walk is over. The stored readings are made last.
 */
#include "cli/CommandLine.h"

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

#include "sim/ReadingsFile.h"

namespace vkm::sim {

namespace {

// A cursor over the arguments: next_ is the first one not yet taken, option_ the name that Fail
// puts in front of its message. The list is held by reference, so it must outlive this object.
class Arguments {
  public:
    explicit Arguments(const std::vector<std::string>& args) : args_(args) {}

    bool Done() const { return next_ >= args_.size(); }
    // Needs Done() to be false, as the index is not checked here. The result refers to option_, so
    // the next call changes it.
    const std::string& Option() { return option_ = args_[next_++]; }

    // The next argument is the value whatever it looks like: in "--link --fast" the path becomes
    // "--fast".
    std::string Text() {
        if (Done()) Fail("needs a value");
        return args_[next_++];
    }
    // Both bounds are inclusive. ParseNumber is given the upper one and the lower is checked here,
    // so "--channels 0" fails with: --channels takes 1-16, not "0".
    unsigned long Number(unsigned long min, unsigned long max) {
        const std::string text = Text();
        const auto value = ParseNumber(text, max);
        if (!value || *value < min) {
            Fail("takes " + std::to_string(min) + "-" + std::to_string(max) + ", not \"" + text +
                 "\"");
        }
        return *value;
    }
    Milliseconds Duration() { return Milliseconds(Number(0, 3'600'000)); }
    // A byte as a number (0x50, 80) or as one character (H).
    std::uint8_t Byte() { return ToByte(Text()); }
    // The commas split first, so a comma wanted as a byte has to be written as a number, 0x2C.
    std::vector<std::uint8_t> ByteList() {
        std::vector<std::uint8_t> bytes;
        for (const std::string& item : List()) bytes.push_back(ToByte(item));
        return bytes;
    }
    std::vector<std::uint16_t> WordList() {
        std::vector<std::uint16_t> words;
        for (const std::string& item : List()) {
            const auto value = ParseNumber(item, 0xFFFF);
            if (!value) Fail("takes numbers 0-65535, not \"" + item + "\"");
            words.push_back(static_cast<std::uint16_t>(*value));
        }
        return words;
    }

    [[noreturn]] void Fail(const std::string& why) const {
        throw std::invalid_argument(option_ + " " + why);
    }

  private:
    std::vector<std::string> List() {
        std::vector<std::string> items;
        const std::string text = Text();
        // The <= keeps the empty item after a last comma: "7," has size 2, gives "7" and moves pos
        // to 2, where one more pass adds "". With no comma left, min turns npos into the size, and
        // pos ends one past it, which stops the loop.
        for (std::size_t pos = 0; pos <= text.size();) {
            const std::size_t comma = std::min(text.find(',', pos), text.size());
            items.push_back(text.substr(pos, comma - pos));
            pos = comma + 1;
        }
        return items;
    }
    std::uint8_t ToByte(const std::string& text) const {
        // Digits are left to the number branch, so "5" is the byte 5 while "H" is 0x48. The cast
        // is needed because isdigit is undefined for negative char values.
        if (text.size() == 1 && !std::isdigit(static_cast<unsigned char>(text[0]))) {
            return static_cast<std::uint8_t>(text[0]);
        }
        const auto value = ParseNumber(text, 0xFF);
        if (!value) Fail("takes bytes (0x50, 80 or one character), not \"" + text + "\"");
        return static_cast<std::uint8_t>(*value);
    }

    const std::vector<std::string>& args_;
    std::size_t next_ = 0;
    std::string option_;
};

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    LoggerConfig& c = line.config;
    // Usage() quotes this default in its text, so the two have to change together.
    std::size_t records = 600;
    std::string readingsFile;

    using Handler = std::function<void(Arguments&)>;
    // The handlers capture locals by reference, so the map must not outlive this call. An option
    // given twice runs its handler twice, and the last value stands. A new option needs an entry
    // here and a line in Usage().
    const std::map<std::string, Handler> handlers{
        {"--help", [&](Arguments&) { line.help = true; }},
        {"--link", [&](Arguments& a) { line.linkPath = a.Text(); }},
        {"--received-log", [&](Arguments& a) { line.receivedLog = a.Text(); }},
        {"--type", [&](Arguments& a) { c.type = static_cast<int>(a.Number(1, 2)); }},
        {"--channels", [&](Arguments& a) { c.channels = static_cast<int>(a.Number(1, 16)); }},
        {"--channel-answer", [&](Arguments& a) { c.channelAnswer = a.Byte(); }},
        {"--marker", [&](Arguments& a) { c.countMarker = a.Byte(); }},
        {"--count",
         [&](Arguments& a) { c.countOverride = static_cast<std::uint16_t>(a.Number(0, 0xFFFF)); }},
        {"--interval-code", [&](Arguments& a) { c.intervalCode = a.Byte(); }},
        {"--battery",
         [&](Arguments& a) {
             // Sets the same field as --battery-bytes, so the later of the two on the command line
             // counts.
             c.battery = BatteryBytes(static_cast<std::uint16_t>(a.Number(0, 4095)));
         }},
        {"--battery-bytes",
         [&](Arguments& a) {
             const auto bytes = a.ByteList();
             // Has to come before the indexing below, which reads two items unchecked.
             if (bytes.size() != 2) a.Fail("takes two bytes: LOW,HIGH");
             c.battery = {bytes[0], bytes[1]};
         }},
        {"--records", [&](Arguments& a) { records = a.Number(0, 65535); }},
        {"--readings", [&](Arguments& a) { readingsFile = a.Text(); }},
        {"--full-memory", [&](Arguments& a) { c.fullMemoryReadings = a.Number(0, 1'000'000); }},
        {"--live", [&](Arguments& a) { c.liveReadings = a.WordList(); }},
        {"--parameter-block", [&](Arguments& a) { c.parameterBlock = a.ByteList(); }},
        {"--fast", [&](Arguments&) { c.paced = false; }},
        {"--silent", [&](Arguments&) { c.faults.silent = true; }},
        {"--silent-after",
         [&](Arguments& a) { c.faults.silentAfterBytes = a.Number(0, 100'000'000); }},
        {"--cut-answers", [&](Arguments& a) { c.faults.cutAnswersAfter = a.Number(0, 1'000'000); }},
        {"--send-only", [&](Arguments& a) { c.faults.sendOnlyReadings = a.Number(0, 1'000'000); }},
        {"--chunk-size", [&](Arguments& a) { c.faults.chunkSize = a.Number(1, 1'000'000); }},
        {"--chunk-gap", [&](Arguments& a) { c.faults.chunkGap = a.Duration(); }},
        {"--delay", [&](Arguments& a) { c.faults.firstByteDelay = a.Duration(); }},
        {"--junk", [&](Arguments& a) { c.faults.junkBefore = a.ByteList(); }},
        {"--noisy-high-nibbles", [&](Arguments&) { c.faults.noisyHighNibbles = true; }},
    };

    Arguments arguments(args);
    while (!arguments.Done()) {
        const std::string& option = arguments.Option();
        const auto handler = handlers.find(option);
        // Also catches a stray value: after "--fast 1" the "1" is looked up as an option and
        // refused.
        if (handler == handlers.end()) throw std::invalid_argument("unknown option " + option);
        // The handler moves the cursor past its own values. With "--channels 4 --fast", Option()
        // takes index 0, Number() index 1, and the loop goes on at 2.
        handler->second(arguments);
    }
    // Known only now: the channel count the pattern is laid out for.
    c.readings =
        readingsFile.empty() ? PatternReadings(records, c.channels) : LoadReadings(readingsFile);
    // A readings file has won over --records here, whichever came first. --help does not cut the
    // walk short, so a bad option beside it still throws.
    return line;
}

// The raw string ends at the first closing parenthesis followed directly by a double quote, so the
// text must not hold that pair.
const char* Usage() {
    return R"(Usage: vkm-sim [OPTION]...
A simulated VKM data logger on a pseudo-terminal. Prints the port path (e.g. /dev/pts/5) on one
line, then answers every command byte as a logger would until SIGINT or SIGTERM.
Without options it is a type-2 logger with two channels, a 10 min interval, 600 records of a
water level and a temperature, 3.60 V, answering at the line's speed (240 bytes/s).

Numbers are decimal or 0x-hexadecimal; a BYTE may also be one character (H); lists are
separated by commas.

Port:
  --link PATH             also make PATH a symbolic link to the port (removed at exit);
                          an existing symbolic link there is replaced, any other file is not
  --fast                  answer at once instead of at 2400 baud
  --received-log FILE     append every byte received from the client to FILE, as it comes
                          (for scripts that check what a program sent)
Logger:
  --type N                logger type 1 or 2 (default 2); only type 2 answers 'P', 'Q',
                          parameter bytes and calibration commands
  --channels N            channel count 1-16 (default 2)
  --channel-answer BYTE   answer '@' with BYTE instead (e.g. 0x50 for a broken logger)
  --marker BYTE           first byte of the 'H' answer: I (default) reports the stored count,
                          H reports twice the count
  --count N               the 16-bit count 'H' reports, whatever the memory holds
  --interval-code BYTE    answer to 0x96 (default 0xB5 = 10 min; 0xB0-0xB7 = 10 s ... 60 min)
  --battery RAW           battery value 0-4095, 2.89 mV a step (default 1246 = 3.60 V)
  --battery-bytes LOW,HIGH  the two bytes of the 'I' answer as they are
Memory:
  --records N             N records of the demo pattern (default 600)
  --readings FILE         stored readings from FILE: numbers 0-65535, channels interleaved,
                          separated by blanks, commas or lines; '#' starts a comment
  --full-memory N         readings 'E' sends before falling silent (the stored ones, then the
                          pattern); default: the stored ones
  --live V,V,...          readings 'B' reports, one per channel (default: the pattern)
  --parameter-block B,B,...  the answer to 'P' (default 22 bytes 0x00-0x15)
Faults:
  --silent                answer nothing
  --silent-after N        fall silent for good after sending N bytes
  --cut-answers N         end every answer after N bytes
  --send-only K           'F' sends only K readings, whatever 'H' reports
  --chunk-size N          send answers in pieces of N bytes ...
  --chunk-gap MS          ... with MS milliseconds between them
  --delay MS              wait MS milliseconds before the first byte of every answer
  --junk B,B,...          send these bytes ahead of every answer
  --noisy-high-nibbles    set arbitrary upper four bits in the high bytes of readings
  --help                  show this text

Answers: '@' channels and type, 'H' marker + count, 0x96 interval, 'I' battery, 'P' parameter
block, 'B' echo + a reading per channel, 'F' echo + stored readings, 'E' echo + full memory,
'Q' 8 ranges + 8 offsets; parameter bytes 0xB0-0xDF and calibration commands 0x70-0x7F are
echoed; 'X', 'Y', 'h'-'o' and 0xAC (erase) are not answered.
)";
}

}  // namespace vkm::sim
