// Writes the demo site register the way "Ulož" of "Databáze GSM" does:
//   vkm-demo-register demo/VKM.DBF
#include <cstdio>

#include "DemoSites.h"
#include "core/Messages.h"

namespace {

// Saves the demo sites to the one file named on the command line, through a message sink that
// prints texts to stderr and answers questions itself, so no message waits for a user.
class ConsoleMessages : public vkm::Messages {
  public:
    void Info(const QString& text) override { Print(text); }
    // The question is printed and then declined, since nobody is there to answer.
    bool Confirm(const QString& text) override {
        Print(text);
        return false;
    }
    QString AskSaveFile(const vkm::SaveFileRequest&) override { return {}; }
    void Error(const QString& text) override { Print(text); }
    void Warning(const QString& text) override { Print(text); }

  private:
    static void Print(const QString& text) {
        // The temporary byte array lives until fprintf returns, which keeps the pointer valid.
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vkm-demo-register FILE\n");
        return 2;
    }
    ConsoleMessages messages;
    // Exit status 1 means the save failed, distinct from 2 for a wrong argument count.
    return vkm::SaveSites(QString::fromLocal8Bit(argv[1]), vkm::demo::DemoSites(), messages) ? 0
                                                                                             : 1;
}
