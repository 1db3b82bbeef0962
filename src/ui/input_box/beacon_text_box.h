// The input box of beacon text: a plain text box whose paste puts the text in directly.
// The toolkit's own paste first builds a document of its own from the text and then copies
// it over block by block, which doubles the time of a paste of many lines.
#pragma once

#include <QPlainTextEdit>

namespace selvano {

class BeaconTextBox : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit BeaconTextBox(QWidget* parent = nullptr);

  protected:
    void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace selvano
