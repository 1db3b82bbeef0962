// The about window: program name, author, version line and addresses.
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class Info;
}

namespace selvano {

inline constexpr const char* kVersionText = "1.0";
inline constexpr const char* kReleaseDateText = "21 March 2021";

class Info : public QWidget {
    Q_OBJECT

  public:
    // A top-level window without owner; fills its version line as it is built.
    Info();
    ~Info() override;

  private:
    void Load();

    std::unique_ptr<Ui::Info> ui_;
};

}  // namespace selvano
