/*
 * Reads a finished PDF back and works out which fixture pages it draws, where, and which way up.
 * drawnPages() sends a page's content through DrawnFormCollector, which tracks the current matrix
 * and records each form drawn; drawnNumbers() and drawnNumbersOfEveryPage() reduce that to page
 * numbers. The matrix helpers treat points as row vectors, as PDF does, so the order of factors
 * matters throughout. The remaining functions word values and failures for test messages.
 */
#include "output_inspection.h"

#include <gtest/gtest.h>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cmath>

#include "output_page.h"

namespace plicora {

// GoogleTest finds PrintTo by argument-dependent lookup, so this overload and the next must stay
// in the namespace of their types.
void PrintTo(const Rect& rect, std::ostream* out) {
  *out << "{" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height << "}";
}

void PrintTo(const Size& size, std::ostream* out) {
  *out << "{" << size.width << " x " << size.height << "}";
}

}  // namespace plicora

namespace plicora::testing {

// The product applies m first, then n. With m doubling and n shifting x by 10, (1, 0) goes to 12;
// with the factors exchanged it goes to 22.
Matrix multiply(const Matrix& m, const Matrix& n) {
  return {m[0] * n[0] + m[1] * n[2],        m[0] * n[1] + m[1] * n[3],
          m[2] * n[0] + m[3] * n[2],        m[2] * n[1] + m[3] * n[3],
          m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5]};
}

Point transform(const Matrix& m, Point p) {
  return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]};
}

// Searches the decoded stream for the marker the fixture writes, so "% page 12" gives 12;
// std::stoi stops at the line break. A form without the marker gives 0, which no fixture page has,
// as they count from 1.
int fixtureNumber(QPDFObjectHandle form) {
  std::shared_ptr<Buffer> data = form.getStreamData();
  std::string text(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  auto at = text.find("% page ");
  return at == std::string::npos ? 0 : std::stoi(text.substr(at + 7));
}

namespace {

Matrix matrixOf(QPDFObjectHandle array) {
  Matrix matrix{};
  for (int i = 0; i < 6; ++i) {
    matrix[static_cast<std::size_t>(i)] = array.getArrayItem(i).getNumericValue();
  }
  return matrix;
}

// Follows q, Q and cm through a page's content and records every Do.
class DrawnFormCollector : public QPDFObjectHandle::ParserCallbacks {
 public:
  explicit DrawnFormCollector(QPDFObjectHandle xobjects) : xobjects_(xobjects) {}

  // Operands come before their operator in a content stream, so they are collected until one
  // arrives and dropped once it is handled. A Q with no saved state is ignored.
  void handleObject(QPDFObjectHandle object) override {
    if (!object.isOperator()) {
      operands_.push_back(object);
      return;
    }
    std::string op = object.getOperatorValue();
    if (op == "q") {
      stack_.push_back(ctm_);
    } else if (op == "Q" && !stack_.empty()) {
      ctm_ = stack_.back();
      stack_.pop_back();
    } else if (op == "cm") {
      // The new matrix is the left factor: it acts before the transformations already in force.
      ctm_ = multiply(matrixOf(QPDFObjectHandle::newArray(operands_)), ctm_);
    } else if (op == "Do") {
      record(xobjects_.getKey(operands_.at(0).getName()));
    }
    operands_.clear();
  }
  void handleEOF() override {}

  std::vector<DrawnPage> drawn;

 private:
  // The form's /Matrix acts before the page's. Four corners are needed because a turn can make any
  // of them the extreme one: a 612 x 792 box under {0, -1, 1, 0, 0, 612} covers 792 x 612 from the
  // origin.
  void record(QPDFObjectHandle form) {
    QPDFObjectHandle dict = form.getDict();
    Matrix toSheet = multiply(matrixOf(dict.getKey("/Matrix")), ctm_);
    QPDFObjectHandle bbox = dict.getKey("/BBox");
    double l = bbox.getArrayItem(0).getNumericValue(), b = bbox.getArrayItem(1).getNumericValue();
    double r = bbox.getArrayItem(2).getNumericValue(), t = bbox.getArrayItem(3).getNumericValue();
    std::vector<Point> corners;
    for (Point corner : {Point{l, b}, Point{r, b}, Point{l, t}, Point{r, t}}) {
      corners.push_back(transform(toSheet, corner));
    }
    auto [minX, maxX] = std::minmax_element(corners.begin(), corners.end(),
                                            [](Point p, Point q) { return p.x < q.x; });
    auto [minY, maxY] = std::minmax_element(corners.begin(), corners.end(),
                                            [](Point p, Point q) { return p.y < q.y; });
    // This and the upside-down test look at the page's matrix alone, so a turn held in the form's
    // /Matrix does not count. A half turn keeps the determinant positive, and a mirror makes it
    // negative.
    double determinant = ctm_[0] * ctm_[3] - ctm_[1] * ctm_[2];
    drawn.push_back({fixtureNumber(form),
                     ctm_,
                     {minX->x, minY->y, maxX->x - minX->x, maxY->y - minY->y},
                     ctm_[3] < 0,
                     determinant < 0});
  }

  QPDFObjectHandle xobjects_;
  std::vector<QPDFObjectHandle> operands_;
  Matrix ctm_{1, 0, 0, 1, 0, 0};
  std::vector<Matrix> stack_;
};

}  // namespace

OutputInspection::OutputInspection(const SharedBytes& pdf) : bytes_(pdf), pdf_(QPDF::create()) {
  // qpdf reads from this memory without copying it, so bytes_ must live as long as pdf_.
  pdf_->processMemoryFile("output", reinterpret_cast<const char*>(bytes_->data()), bytes_->size());
}

int OutputInspection::pageCount() {
  return static_cast<int>(QPDFPageDocumentHelper(*pdf_).getAllPages().size());
}

namespace {

// Indexes start at 0; one out of range throws from at(), and a negative one becomes huge in the
// cast and throws too.
QPDFPageObjectHelper pageAt(QPDF& pdf, int index) {
  return QPDFPageDocumentHelper(pdf).getAllPages().at(static_cast<std::size_t>(index));
}

}  // namespace

Rect OutputInspection::mediaBox(int index) {
  // Takes the page's own entry, without looking for an inherited one.
  QPDFObjectHandle::Rectangle box =
      pageAt(*pdf_, index).getObjectHandle().getKey("/MediaBox").getArrayAsRectangle();
  return {box.llx, box.lly, box.urx - box.llx, box.ury - box.lly};
}

// Expects /Contents to be a single stream, not an array of streams.
std::string OutputInspection::content(int index) {
  QPDFObjectHandle contents = pageAt(*pdf_, index).getObjectHandle().getKey("/Contents");
  std::shared_ptr<Buffer> data = contents.getStreamData();
  return {reinterpret_cast<const char*>(data->getBuffer()), data->getSize()};
}

std::vector<DrawnPage> OutputInspection::drawnPages(int index) {
  QPDFPageObjectHelper page = pageAt(*pdf_, index);
  DrawnFormCollector collector(page.getObjectHandle().getKey("/Resources").getKey("/XObject"));
  // The forms are listed in drawing order, and one drawn twice appears twice.
  page.parseContents(&collector);
  return collector.drawn;
}

std::vector<int> OutputInspection::drawnNumbers(int index) {
  std::vector<int> numbers;
  for (const DrawnPage& drawn : drawnPages(index)) {
    numbers.push_back(drawn.number);
  }
  return numbers;
}

std::vector<std::vector<int>> OutputInspection::drawnNumbersOfEveryPage() {
  std::vector<std::vector<int>> pages;
  for (int i = 0; i < pageCount(); ++i) {
    pages.push_back(drawnNumbers(i));
  }
  return pages;
}

std::string messageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  // Returned when nothing was thrown, so a comparison with the expected message fails and shows
  // why. Exceptions not derived from std::exception pass through.
  return "no error";
}

void expectArea(const Rect& area, const Rect& expected, std::source_location caller) {
  // Written with <= so that a NaN makes the comparison false and is reported as a failure.
  const bool near = std::abs(area.x - expected.x) <= 0.01 &&
                    std::abs(area.y - expected.y) <= 0.01 &&
                    std::abs(area.width - expected.width) <= 0.01 &&
                    std::abs(area.height - expected.height) <= 0.01;
  if (!near) {
    // Reports the failure at the caller's line, not here, and lets the test go on.
    ADD_FAILURE_AT(caller.file_name(), static_cast<int>(caller.line()))
        << "the area drawn is " << ::testing::PrintToString(area) << ", expected "
        << ::testing::PrintToString(expected) << " to a hundredth of a point";
  }
}

// With a leading blank, index 0 is that blank and the pages follow from 1, so index 3 is "p3";
// without one, indexes start at page 1 and index 3 is "p4". An empty index shows as a dash either
// way.
std::string slotName(const std::optional<int>& index, bool leadingBlank) {
  if (!index || (leadingBlank && *index == 0)) {
    return "—";
  }
  return "p" + std::to_string(leadingBlank ? *index : *index + 1);
}

}  // namespace plicora::testing
