/*
 * Lays out a scrolling list of sections and rows taken from a data source and a delegate, and
 * keeps cells only for rows in view. loadGeometry records each section's row count and the header,
 * footer and row heights; rows with a delegate estimate are marked as estimated. layoutGeometry
 * stacks these into y positions and a content size. ensureLayout runs from layoutSubviews and most
 * queries: it measures estimated rows in view, gives cells to visible rows and recycles the rest,
 * places section headers and footers, and places the section index. Setters only set m_needsReload
 * or m_geometryDirty and request layout. Row inserts, deletes and reloads remap visible cells when
 * the counts match the data source and fall back to a full reload when they don't. Touches drive
 * highlighting, selection and swipe-to-delete.
 */
#include "platform/ui/TableView.h"

#include "platform/core/Log.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableIndexView.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

namespace {

// These are the default header and footer heights for each style. The constructor picks them, and
// the setters or a delegate height override them.
constexpr double kPlainSectionHeight = 22;
constexpr double kGroupedHeaderHeight = 35;
constexpr double kGroupedFooterHeight = 17;
// This is the delete button's title when the delegate gives none.
const char* const kDefaultDeleteTitle = "删除";

// An absent title and an empty one count the same, so an empty title gives no plain-style header
// height and no title view.
bool hasText(const std::optional<std::string>& s) {
    return s && !s->empty();
}

} // namespace

// Grouped tables start with 35-point headers, 17-point footers and a grey background. Plain tables
// use 22 points for both and a white background.
TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame), m_style(style),
      m_sectionHeaderHeight(style == TableViewStyle::Grouped ? kGroupedHeaderHeight : kPlainSectionHeight),
      m_sectionFooterHeight(style == TableViewStyle::Grouped ? kGroupedFooterHeight : kPlainSectionHeight) {
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::rgb(239, 239, 244) : Color::white());
}

TableView::~TableView() = default;

// --- Look

void TableView::setRowHeight(double height) {
    // Row heights are copied into each section at load time, so a new default needs a full reload,
    // not just a relayout.
    m_rowHeight = height;
    setNeedsReload();
}

void TableView::setSectionHeaderHeight(double height) {
    m_sectionHeaderHeight = height;
    setNeedsReload();
}

void TableView::setSectionFooterHeight(double height) {
    m_sectionFooterHeight = height;
    setNeedsReload();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    // Only the current cells are reconfigured here. Cells placed later get the setting through
    // configureCell in updateVisibleCells.
    m_separatorStyle = style;
    for (auto& [path, cell] : m_visible)
        configureCell(*cell, path);
}

void TableView::setSeparatorColor(const Color& color) {
    m_separatorColor = color;
    for (auto& [path, cell] : m_visible)
        configureCell(*cell, path);
}

void TableView::setSeparatorInset(const EdgeInsets& insets) {
    m_separatorInset = insets;
    for (auto& [path, cell] : m_visible)
        configureCell(*cell, path);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    // The header view keeps its own height. layoutGeometry stretches it to the table's width at y
    // 0 and pushes every section down by that height.
    if (m_tableHeaderView) m_tableHeaderView->removeFromSuperview();
    m_tableHeaderView = std::move(view);
    if (m_tableHeaderView) addSubview(m_tableHeaderView);
    // Only positions change, not counts or row heights, so re-stacking is enough without a reload.
    m_geometryDirty = true;
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (m_tableFooterView) m_tableFooterView->removeFromSuperview();
    m_tableFooterView = std::move(view);
    if (m_tableFooterView) addSubview(m_tableFooterView);
    m_geometryDirty = true;
    setNeedsLayout();
}

void TableView::setSectionIndexColor(const Color& color) {
    // The colour is stored, so an index view created later in updateIndexView also takes it.
    m_sectionIndexColor = color;
    if (m_indexView) m_indexView->setTextColor(color);
}

void TableView::setSectionIndexBackgroundColor(const Color& color) {
    m_sectionIndexBackgroundColor = color;
    if (m_indexView) m_indexView->setBackgroundColor(color);
}

// --- Loading

void TableView::setNeedsReload() {
    // The reload waits for the next ensureGeometry, so several setters in a row cause only one
    // reload.
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::reloadData() {
    // Cells go back to the pool and section views are dropped at once. Counts and heights are read
    // again lazily on the next layout. The selection is lost, and any batched update is dropped
    // because this reload covers it.
    recycleAll();
    for (auto& [section, views] : m_sectionViews) {
        if (views.header) views.header->removeFromSuperview();
        if (views.footer) views.footer->removeFromSuperview();
    }
    m_sectionViews.clear();
    m_selected.reset();
    m_updatesPending = false;
    setNeedsReload();
}

void TableView::reloadSections(const std::vector<int>& /*sections*/, TableViewRowAnimation /*animation*/) {
    // The whole table is reloaded; the section list and the animation are not used.
    reloadData();
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
    // The delete button and the highlight are cleared before pooling, so a reused cell starts
    // without them.
    cell->hideDeleteConfirmation();
    cell->setHighlighted(false);
    cell->removeFromSuperview();
    m_pool.put(cell);
}

void TableView::recycleAll() {
    m_deletePath.reset();
    // m_visible is moved out first, so recycling works through a separate map and the table holds
    // no cells afterwards.
    auto visible = std::move(m_visible);
    m_visible.clear();
    for (auto& [path, cell] : visible)
        recycle(cell);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    // Returns a cell that recycle put in the pool under this identifier, if the pool has one.
    return m_pool.take(identifier);
}

double TableView::headerHeightFor(int section, TableViewDelegate* delegate, TableViewDataSource* source) {
    if (delegate) {
        // A delegate height wins over both the style and the titles, and negative heights become
        // 0.
        if (auto h = delegate->heightForHeaderInSection(*this, section)) return std::max(0.0, *h);
    }
    if (m_style == TableViewStyle::Grouped) return m_sectionHeaderHeight;
    // A plain table reserves header height only for a non-empty title, while a grouped table
    // always reserves the default.
    return source && hasText(source->titleForHeaderInSection(*this, section)) ? m_sectionHeaderHeight : 0;
}

double TableView::footerHeightFor(int section, TableViewDelegate* delegate, TableViewDataSource* source) {
    if (delegate) {
        if (auto h = delegate->heightForFooterInSection(*this, section)) return std::max(0.0, *h);
    }
    if (m_style == TableViewStyle::Grouped) return m_sectionFooterHeight;
    return source && hasText(source->titleForFooterInSection(*this, section)) ? m_sectionFooterHeight : 0;
}

// Counts and heights of every section and row (cells come later, for visible rows only).
void TableView::loadGeometry() {
    auto source = dataSource();
    auto delegate = this->delegate();
    m_sections.clear();
    m_estimatedRows = 0;
    // A missing data source or a negative count gives zero sections; negative row counts likewise
    // become zero below.
    const int count = source ? std::max(0, source->numberOfSectionsInTableView(*this)) : 0;
    m_sections.resize(count);
    for (int s = 0; s < count; ++s) {
        Section& sec = m_sections[s];
        sec.rows = std::max(0, source->numberOfRowsInSection(*this, s));
        sec.headerHeight = headerHeightFor(s, delegate.get(), source.get());
        sec.footerHeight = footerHeightFor(s, delegate.get(), source.get());
        sec.rowHeights.resize(sec.rows);
        sec.estimated.assign(sec.rows, false);
        for (int r = 0; r < sec.rows; ++r) {
            std::optional<double> h;
            if (delegate) {
                // When the delegate gives an estimate, heightForRowAtIndexPath is not asked now.
                // The row stays estimated until it is measured, either in view (measureRowsInView)
                // or near a scroll target (measureRowsAround).
                if (const auto estimate = delegate->estimatedHeightForRowAtIndexPath(*this, {s, r})) {
                    sec.rowHeights[r] = std::max(0.0, *estimate);
                    sec.estimated[r] = true;
                    ++m_estimatedRows;
                    continue;
                }
                h = delegate->heightForRowAtIndexPath(*this, {s, r});
            }
            // Without a delegate height, m_rowHeight is used; a delegate returning -5 gives 0.
            sec.rowHeights[r] = std::max(0.0, h.value_or(m_rowHeight));
        }
    }
    // Index titles are read again on every load. updateIndexView shows or removes the index
    // depending on whether this list is empty.
    m_indexTitles = source ? source->sectionIndexTitlesForTableView(*this) : std::vector<std::string>{};
    layoutGeometry();
}

void TableView::layoutGeometry() {
    // Stacks the table header, then each section's header, rows and footer, then the table footer,
    // and sets the content size to the total. For example, a 50-point header view and one section
    // with a 22 header, rows of 44 and 44 and a 0 footer give top 50, rowsTop 72, footerTop 160,
    // bottom 160 and content height 160.
    m_geometryDirty = false;
    const double width = bounds().width();
    double y = 0;
    if (m_tableHeaderView) {
        const double h = m_tableHeaderView->frame().height();
        m_tableHeaderView->setFrame({0, 0, width, h});
        y = h;
    }
    for (Section& sec : m_sections) {
        sec.top = y;
        sec.rowsTop = y + sec.headerHeight;
        y = sec.rowsTop;
        for (double h : sec.rowHeights)
            y += h;
        sec.footerTop = y;
        y += sec.footerHeight;
        sec.bottom = y;
    }
    if (m_tableFooterView) {
        const double h = m_tableFooterView->frame().height();
        m_tableFooterView->setFrame({0, y, width, h});
        y += h;
    }
    setContentSize({width, y});
}

double TableView::measureRow(int section, int row) {
    // Callers must pass a row that is still estimated, since m_estimatedRows drops
    // unconditionally. The result is the new height minus the estimate: an estimate of 44 and a
    // real height of 60 return +16.
    Section& sec = m_sections[section];
    sec.estimated[row] = false;
    --m_estimatedRows;
    std::optional<double> h;
    if (auto delegate = this->delegate()) h = delegate->heightForRowAtIndexPath(*this, {section, row});
    const double height = std::max(0.0, h.value_or(m_rowHeight));
    const double change = height - sec.rowHeights[row];
    sec.rowHeights[row] = height;
    return change;
}

// Each estimated row in view takes its own height. The first row in view that showed before
// keeps its place on the screen: the rows above it grow or shrink upwards (the offset moves by
// their change, as when scrolling up into estimated rows), those below it downwards. Without
// one (a reload, a jump), the top of the view stays. Measuring may bring more rows into view,
// which the next pass measures.
void TableView::measureRowsInView() {
    const int sections = int(m_sections.size());
    // The loop repeats because measured rows may shrink and bring more estimated rows into view.
    // It ends when no row is in view, nothing was measured, or no estimates remain.
    while (m_estimatedRows > 0) {
        const Rect visible = bounds();
        std::optional<IndexPath> first, anchor;
        double firstTop = 0, anchorTop = 0;
        for (int s = 0; s < sections && !anchor; ++s) {
            const Section& sec = m_sections[s];
            if (sec.bottom <= visible.minY() || sec.top >= visible.maxY()) continue;
            double y = sec.rowsTop;
            for (int r = 0; r < sec.rows && y < visible.maxY(); y += sec.rowHeights[r], ++r) {
                // Rows ending at or above the view's top are skipped. first becomes the first row
                // that reaches into view.
                if (y + sec.rowHeights[r] <= visible.minY()) continue;
                if (!first) first = IndexPath{s, r}, firstTop = y;
                // The anchor must be a measured row that already has a cell, meaning it was on
                // screen in an earlier pass.
                if (!sec.estimated[r] && m_visible.count({s, r})) {
                    anchor = IndexPath{s, r}, anchorTop = y;
                    break;
                }
            }
        }
        if (!first) return;
        bool measured = false;
        double above = 0;
        if (anchor) {
            // Upwards from the anchor, while a row's bottom is below the top of the view.
            double bottom = anchorTop;
            // bottom is the bottom edge of the row being checked. It drops by each row's height,
            // and on crossing into an earlier section also by the later section's header and this
            // section's footer.
            for (int s = anchor->section; s >= 0 && bottom > visible.minY(); --s) {
                const Section& sec = m_sections[s];
                if (s != anchor->section) bottom -= m_sections[s + 1].headerHeight + sec.footerHeight;
                for (int r = (s == anchor->section ? anchor->row : sec.rows) - 1;
                     r >= 0 && bottom > visible.minY(); --r) {
                    if (sec.estimated[r]) {
                        // The changes above the anchor are summed and later added to the offset,
                        // so the anchor keeps its place on screen.
                        above += measureRow(s, r);
                        measured = true;
                    }
                    bottom -= sec.rowHeights[r];
                }
            }
        }
        // Downwards from the anchor (or the first row in view), while a row's top is in view.
        const IndexPath from = anchor ? *anchor : *first;
        double top = anchor ? anchorTop : firstTop;
        for (int s = from.section; s < sections && top < visible.maxY(); ++s) {
            const Section& sec = m_sections[s];
            // Crossing into the next section adds the previous footer and this header to reach the
            // top of its first row.
            if (s != from.section) top += m_sections[s - 1].footerHeight + sec.headerHeight;
            for (int r = s == from.section ? from.row : 0; r < sec.rows && top < visible.maxY(); ++r) {
                if (sec.estimated[r]) {
                    // Changes below the anchor need no offset shift; they only push later content
                    // down.
                    measureRow(s, r);
                    measured = true;
                }
                top += sec.rowHeights[r];
            }
        }
        // The loop stops when nothing estimated is in view, even if estimated rows remain
        // elsewhere.
        if (!measured) return;
        layoutGeometry();
        if (above != 0) {
            // If two rows above the anchor each grew by 16, the offset moves down 32 and the
            // anchor stays where it was on screen.
            double y = contentOffset().y + above;
            // A finger may hold the content past an edge; otherwise it rests within them.
            if (!isDragging()) y = std::clamp(y, minContentOffset().y, maxContentOffset().y);
            shiftContentOffset({0, y - contentOffset().y});
        }
    }
}

void TableView::measureRowsAround(const IndexPath& path, double reach) {
    // Measures estimated rows within reach points above and below path, with path counted in the
    // upward walk, so the target and its neighbours have real heights before the scroll offset is
    // computed. Header and footer heights do not count toward reach.
    double up = 0;
    for (int s = path.section; s >= 0 && up < reach; --s) {
        const Section& sec = m_sections[s];
        for (int r = s == path.section ? path.row : sec.rows - 1; r >= 0 && up < reach; --r) {
            if (sec.estimated[r]) measureRow(s, r);
            up += sec.rowHeights[r];
        }
    }
    double down = 0;
    for (int s = path.section; s < int(m_sections.size()) && down < reach; ++s) {
        const Section& sec = m_sections[s];
        for (int r = s == path.section ? path.row + 1 : 0; r < sec.rows && down < reach; ++r) {
            if (sec.estimated[r]) measureRow(s, r);
            down += sec.rowHeights[r];
        }
    }
    layoutGeometry();
}

void TableView::ensureGeometry() {
    // A pending reload recycles every cell and reads all counts and heights again. Otherwise, a
    // dirty flag from a size change or a header or footer view change only re-stacks positions.
    if (m_needsReload) {
        m_needsReload = false;
        recycleAll();
        loadGeometry();
    } else if (m_geometryDirty) {
        layoutGeometry();
    }
}

void TableView::ensureLayout() {
    ensureGeometry();
    // A data source that asks the table about its cells while giving one gets the
    // geometry, not a second round of cells.
    if (m_updatingCells) return;
    // The guard is held around measuring and cell creation. A nested ensureLayout from a delegate
    // or data-source callback then returns right after the geometry step.
    m_updatingCells = true;
    measureRowsInView();
    updateVisibleCells();
    m_updatingCells = false;
    updateSectionViews();
    updateIndexView();
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    ensureLayout();
}

void TableView::boundsSizeDidChange(Size oldSize) {
    ScrollView::boundsSizeDidChange(oldSize);
    // A new size changes every frame's width, so positions are re-stacked on the next layout while
    // row heights are kept.
    m_geometryDirty = true;
}

bool TableView::isValid(const IndexPath& path) const {
    return path.section >= 0 && path.section < int(m_sections.size()) && path.row >= 0 &&
           path.row < m_sections[path.section].rows;
}

void TableView::configureCell(TableViewCell& cell, const IndexPath& path) {
    // The None style and invalid paths hide both separators.
    if (m_separatorStyle == TableViewCellSeparatorStyle::None || !isValid(path)) {
        cell.setSeparators(false, m_separatorInset.left, false, m_separatorColor);
        return;
    }
    const bool grouped = m_style == TableViewStyle::Grouped;
    // In a grouped section of 3 rows, row 0 draws a top line, rows 0 and 1 inset their bottom line
    // by m_separatorInset.left, and row 2's bottom line starts at 0.
    const bool last = path.row == m_sections[path.section].rows - 1;
    cell.setSeparators(true, grouped && last ? 0 : m_separatorInset.left, grouped && path.row == 0,
                       m_separatorColor);
}

// Gives cells to exactly the rows that intersect the visible area.
void TableView::updateVisibleCells() {
    // Rows of zero height get no cell. wanted is built section by section and row by row, and
    // binary_search below needs it sorted in IndexPath's order.
    const Rect visible = bounds();
    const double width = bounds().width();
    std::vector<IndexPath> wanted;
    std::vector<Rect> wantedRects;
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section& sec = m_sections[s];
        if (sec.bottom <= visible.minY() || sec.top >= visible.maxY()) continue;
        double y = sec.rowsTop;
        for (int r = 0; r < sec.rows && y < visible.maxY(); ++r) {
            const double h = sec.rowHeights[r];
            if (h > 0 && y + h > visible.minY()) {
                wanted.push_back({s, r});
                wantedRects.push_back({0, y, width, h});
            }
            y += h;
        }
    }
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            ++it;
            continue;
        }
        // The delete state is dropped with its row, because recycle removes the cell's button.
        if (m_deletePath == it->first) m_deletePath.reset();
        auto cell = it->second;
        it = m_visible.erase(it);
        recycle(cell);
    }
    auto source = dataSource();
    auto delegate = this->delegate();
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const IndexPath& path = wanted[i];
        auto found = m_visible.find(path);
        if (found != m_visible.end()) {
            found->second->setFrame(wantedRects[i]);
            continue;
        }
        // The data source may return a cell it dequeued from the pool, so the cell is added as a
        // subview only when it isn't one already.
        std::shared_ptr<TableViewCell> cell = source ? source->cellForRowAtIndexPath(*this, path) : nullptr;
        if (!cell) {
            core::Log::line("Warning: the table's data source gave no cell for row " + path.describe());
            // A missing cell is logged and replaced by an empty cell, so the row still fills its
            // slot.
            cell = std::make_shared<TableViewCell>();
        }
        cell->setFrame({0, 0, width, 0});
        cell->setFrame(wantedRects[i]);
        configureCell(*cell, path);
        // Selection lives in m_selected, not in cells, so it is reapplied here; a reused cell may
        // still carry another row's state.
        cell->setSelected(m_selected == path);
        if (cell->superview() != this) addSubview(cell);
        m_visible[path] = cell;
        // The delegate hears about newly placed cells only, not about cells that stay visible.
        if (delegate) delegate->willDisplayCell(*this, *cell, path);
    }
}

std::shared_ptr<View> TableView::makeTitleView(const std::string& title, bool header) {
    // Plain headers get a light grey band and 14-point black text, while grouped titles and all
    // footers use 13-point grey text. updateSectionViews sets the label's frame.
    const bool grouped = m_style == TableViewStyle::Grouped;
    auto view = View::create();
    if (!grouped && header) view->setBackgroundColor(Color::rgb(247, 247, 247));
    auto label = std::make_shared<Label>();
    label->setText(title);
    label->setFont(graphics::Font::systemFont(header && !grouped ? 14 : 13));
    label->setTextColor(grouped || !header ? Color::rgb(109, 109, 114) : Color::black());
    view->addSubview(label);
    return view;
}

// Headers and footers of the visible sections; a plain table pins the header of the
// section at the top until the section's end pushes it away.
void TableView::updateSectionViews() {
    const Rect visible = bounds();
    auto source = dataSource();
    auto delegate = this->delegate();
    const double width = bounds().width();
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section& sec = m_sections[s];
        const bool shown = sec.bottom > visible.minY() && sec.top < visible.maxY();
        auto it = m_sectionViews.find(s);
        if (!shown) {
            if (it != m_sectionViews.end()) {
                if (it->second.header) it->second.header->removeFromSuperview();
                if (it->second.footer) it->second.footer->removeFromSuperview();
                // Views of sections leaving the view are removed and forgotten, so the delegate or
                // data source is asked again when they return.
                m_sectionViews.erase(it);
            }
            continue;
        }
        if (it == m_sectionViews.end()) {
            SectionViews views;
            // A delegate view wins over a title, and a section of zero header height gets no
            // header view at all.
            if (sec.headerHeight > 0) {
                views.header = delegate ? delegate->viewForHeaderInSection(*this, s) : nullptr;
                if (!views.header && source) {
                    auto title = source->titleForHeaderInSection(*this, s);
                    if (hasText(title)) {
                        views.header = makeTitleView(*title, true);
                        views.headerIsTitle = true;
                    }
                }
            }
            if (sec.footerHeight > 0) {
                views.footer = delegate ? delegate->viewForFooterInSection(*this, s) : nullptr;
                if (!views.footer && source) {
                    auto title = source->titleForFooterInSection(*this, s);
                    if (hasText(title)) {
                        views.footer = makeTitleView(*title, false);
                        views.footerIsTitle = true;
                    }
                }
            }
            if (views.header) addSubview(views.header);
            if (views.footer) addSubview(views.footer);
            it = m_sectionViews.emplace(s, std::move(views)).first;
        }
        if (auto& header = it->second.header) {
            double y = sec.top;
            if (m_style == TableViewStyle::Plain) {
                // This pins the header: it is held at the visible top below the inset but never
                // below the section's bottom minus its height. With top 100, bottom 300 and header
                // 22, a view top of 250 gives y 250; a view top of 290 gives min(290, 278) = 278,
                // pushed up by the section's end.
                y = std::max(y, visible.minY() + contentInset().top);
                y = std::min(y, sec.bottom - sec.headerHeight);
            }
            header->setFrame({0, y, width, sec.headerHeight});
            // The header is raised so a pinned header covers the rows scrolling under it.
            bringSubviewToFront(header.get());
            // The label of a title header keeps a margin.
            if (it->second.headerIsTitle && header->subviews().size() == 1) {
                if (auto* label = dynamic_cast<Label*>(header->subviews().front().get())) {
                    // Grouped title labels sit at the bottom of the header, at most 28 high: a
                    // 35-point header gives label y 7 and height 28.
                    const double h = m_style == TableViewStyle::Grouped ? std::min(sec.headerHeight, 28.0)
                                                                        : sec.headerHeight;
                    label->setFrame({15, sec.headerHeight - h, width - 30, h});
                }
            }
        }
        if (auto& footer = it->second.footer) {
            footer->setFrame({0, sec.footerTop, width, sec.footerHeight});
            if (it->second.footerIsTitle && footer->subviews().size() == 1) {
                if (auto* label = dynamic_cast<Label*>(footer->subviews().front().get())) {
                    // Footer title labels sit at the footer's top, at most 28 high, with 15-point
                    // side margins like headers.
                    label->setFrame({15, 0, width - 30, std::min(sec.footerHeight, 28.0)});
                }
            }
        }
    }
}

void TableView::updateIndexView() {
    // With no titles, the index view is removed and released.
    if (m_indexTitles.empty()) {
        if (m_indexView) m_indexView->removeFromSuperview();
        m_indexView.reset();
        return;
    }
    if (!m_indexView) {
        m_indexView = std::make_shared<TableIndexView>();
        m_indexView->setTextColor(m_sectionIndexColor);
        m_indexView->setBackgroundColor(m_sectionIndexBackgroundColor);
        // The table owns the index view, so the handler holds the table weakly to avoid a cycle
        // that keeps both alive.
        std::weak_ptr<Responder> weak = weak_from_this();
        m_indexView->setChoiceHandler([weak](int index) {
            if (auto table = std::static_pointer_cast<TableView>(weak.lock()))
                table->selectSectionIndexTitle(index);
        });
        addSubview(m_indexView);
    }
    // setTitles returns early when the titles are unchanged, so calling it on every pass is cheap.
    m_indexView->setTitles(m_indexTitles);
    const Rect visible = bounds();
    const EdgeInsets inset = contentInset();
    // The index uses bounds coordinates, so it follows the scroll and stays fixed at the right
    // edge, between the top and bottom insets. Its height clamps at 0 when the insets exceed the
    // view.
    m_indexView->setFrame({visible.maxX() - TableIndexView::kWidth, visible.minY() + inset.top,
                           TableIndexView::kWidth,
                           std::max(0.0, visible.height() - inset.top - inset.bottom)});
    bringSubviewToFront(m_indexView.get());
}

// --- Queries

int TableView::numberOfSections() {
    // Queries run ensureLayout first, so they see pending reloads. Called from inside a
    // data-source callback, they get geometry but no cells.
    ensureLayout();
    return int(m_sections.size());
}

int TableView::numberOfRowsInSection(int section) {
    ensureLayout();
    if (section < 0 || section >= int(m_sections.size())) return 0;
    return m_sections[section].rows;
}

Rect TableView::rectForSection(int section) {
    // Layout runs only when geometry is stale, so a plain rect query doesn't otherwise create
    // cells.
    if (m_needsReload || m_geometryDirty) ensureLayout();
    if (section < 0 || section >= int(m_sections.size())) return {};
    const Section& sec = m_sections[section];
    return {0, sec.top, bounds().width(), sec.bottom - sec.top};
}

Rect TableView::rectForHeaderInSection(int section) {
    const Rect r = rectForSection(section);
    // Out-of-range sections return an empty rect here, before m_sections is indexed below.
    if (r.isEmpty()) return {};
    return {0, r.y(), r.width(), m_sections[section].headerHeight};
}

Rect TableView::rectForFooterInSection(int section) {
    const Rect r = rectForSection(section);
    if (r.isEmpty()) return {};
    return {0, m_sections[section].footerTop, r.width(), m_sections[section].footerHeight};
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& path) {
    if (m_needsReload || m_geometryDirty) ensureLayout();
    if (!isValid(path)) return {};
    const Section& sec = m_sections[path.section];
    double y = sec.rowsTop;
    // This is a linear sum of the rows above, whose heights may still be estimates.
    for (int r = 0; r < path.row; ++r)
        y += sec.rowHeights[r];
    return {0, y, bounds().width(), sec.rowHeights[path.row]};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
    ensureLayout();
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section& sec = m_sections[s];
        // A point in a header or footer belongs to no row.
        if (point.y < sec.rowsTop || point.y >= sec.footerTop) continue;
        double y = sec.rowsTop;
        for (int r = 0; r < sec.rows; ++r) {
            if (point.y >= y && point.y < y + sec.rowHeights[r]) return IndexPath{s, r};
            y += sec.rowHeights[r];
        }
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    // Only cells now on screen are searched; pooled cells give nullopt.
    for (auto& [path, c] : m_visible) {
        if (c.get() == &cell) return path;
    }
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& path) {
    ensureLayout();
    // A valid row that is out of view gives nullptr.
    auto it = m_visible.find(path);
    return it == m_visible.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    ensureLayout();
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (auto& [path, cell] : m_visible)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    ensureLayout();
    std::vector<IndexPath> paths;
    for (auto& [path, cell] : m_visible)
        paths.push_back(path);
    return paths;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) {
    ensureLayout();
    auto it = m_sectionViews.find(section);
    return it == m_sectionViews.end() ? nullptr : it->second.header;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) {
    ensureLayout();
    auto it = m_sectionViews.find(section);
    return it == m_sectionViews.end() ? nullptr : it->second.footer;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position,
                                       bool animated) {
    // The rows where the scroll lands get their cells, not those it leaves.
    ensureGeometry();
    if (!isValid(path)) {
        core::Log::line("Warning: scrolling a table to a row it does not have " + path.describe());
        return;
    }
    const EdgeInsets inset = contentInset();
    const Rect b = bounds();
    const double visibleHeight = b.height() - inset.top - inset.bottom;
    // Rows around the target are measured first, so the offset below uses real heights.
    if (m_estimatedRows > 0) measureRowsAround(path, visibleHeight);
    const Rect row = rectForRowAtIndexPath(path);
    const double visibleTop = b.minY() + inset.top;
    // None scrolls the least: to Top when the row starts above the visible area, to Bottom when it
    // ends below it, and not at all when the row is fully shown.
    if (position == TableViewScrollPosition::None) {
        if (row.minY() < visibleTop) {
            position = TableViewScrollPosition::Top;
        } else if (row.maxY() > visibleTop + visibleHeight) {
            position = TableViewScrollPosition::Bottom;
        } else {
            return;
        }
    }
    double y = row.minY() - inset.top;
    // With a visible height of 500, a top inset of 64 and a row from 1000 to 1044, Middle gives y
    // = 1022 - 64 - 250 = 708.
    if (position == TableViewScrollPosition::Middle) y = row.midY() - inset.top - visibleHeight / 2;
    if (position == TableViewScrollPosition::Bottom) y = row.maxY() - inset.top - visibleHeight;
    y = std::clamp(y, minContentOffset().y, maxContentOffset().y);
    setContentOffset({b.minX(), y}, animated);
    // An animated scroll leaves cell updates to later layout passes.
    if (!animated) ensureLayout();
}

// --- Row changes

void TableView::beginUpdates() {
    ++m_updateDepth;
}

void TableView::endUpdates() {
    // Extra endUpdates calls can't push the depth below zero. Changes inside a batch are not
    // applied one by one; the outermost end reloads the whole table once.
    if (m_updateDepth > 0) --m_updateDepth;
    if (m_updateDepth == 0 && m_updatesPending) {
        m_updatesPending = false;
        reloadData();
        ensureLayout();
    }
}

bool TableView::applyRowChanges(const std::vector<IndexPath>& deleted,
                                const std::vector<IndexPath>& inserted) {
    auto source = dataSource();
    if (!source) return false;
    const int sections = int(m_sections.size());
    // Every check returns false before anything changes, so the caller can fall back to
    // reloadData.
    if (source->numberOfSectionsInTableView(*this) != sections) return false;
    std::vector<std::vector<int>> del(sections), ins(sections);
    for (auto& p : deleted) {
        if (!isValid(p)) return false;
        del[p.section].push_back(p.row);
    }
    for (auto& p : inserted) {
        // Inserted rows are checked against the new row count below, not the old one.
        if (p.section < 0 || p.section >= sections || p.row < 0) return false;
        ins[p.section].push_back(p.row);
    }
    for (int s = 0; s < sections; ++s) {
        std::sort(del[s].begin(), del[s].end());
        // Duplicates collapse, so a row listed twice counts once.
        del[s].erase(std::unique(del[s].begin(), del[s].end()), del[s].end());
        std::sort(ins[s].begin(), ins[s].end());
        ins[s].erase(std::unique(ins[s].begin(), ins[s].end()), ins[s].end());
        // With 5 rows, deletions {1, 3} and insertion {0}, expected is 4, and the data source must
        // report exactly that.
        const int expected = m_sections[s].rows - int(del[s].size()) + int(ins[s].size());
        if (source->numberOfRowsInSection(*this, s) != expected) return false;
        for (int r : ins[s]) {
            if (r >= expected) return false;
        }
    }
    // Where an old row ends up, or nothing when it was deleted.
    auto remap = [&](const IndexPath& p) -> std::optional<IndexPath> {
        const auto& d = del[p.section];
        if (std::binary_search(d.begin(), d.end(), p.row)) return std::nullopt;
        // The old row loses one for each deletion before it, then gains one for each insertion at
        // or before it, taken in ascending order. With deletions {1} and insertions {0, 2}, old
        // row 3 becomes 2, then 3, then 4.
        int row = p.row - int(std::lower_bound(d.begin(), d.end(), p.row) - d.begin());
        for (int i : ins[p.section]) {
            if (i <= row) ++row;
        }
        return IndexPath{p.section, row};
    };
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    for (auto& [path, cell] : m_visible) {
        if (auto to = remap(path)) {
            moved[*to] = cell;
        } else {
            recycle(cell);
        }
    }
    m_visible = std::move(moved);
    // The selection follows its row, or is cleared when that row was deleted.
    if (m_selected) m_selected = remap(*m_selected);
    if (m_deletePath) {
        if (auto cell = m_visible.find(*m_deletePath); cell != m_visible.end())
            cell->second->hideDeleteConfirmation();
        m_deletePath.reset();
    }
    // Counts and heights are read again, but the moved cells are kept, so updateVisibleCells
    // reuses them instead of asking the data source.
    loadGeometry();
    // A row's first or last place in its section, and so its separators, may have changed.
    for (auto& [path, cell] : m_visible)
        configureCell(*cell, path);
    ensureLayout();
    return true;
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                       TableViewRowAnimation /*animation*/) {
    if (m_needsReload) return; // the coming reload shows the new rows
    // Inside beginUpdates and endUpdates only a flag is set; the outermost endUpdates reloads
    // everything.
    if (m_updateDepth > 0) {
        m_updatesPending = true;
        return;
    }
    if (!applyRowChanges(paths, {})) {
        core::Log::line("Warning: deleted table rows do not match the data source; reloading the table");
        reloadData();
    }
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                       TableViewRowAnimation /*animation*/) {
    if (m_needsReload) return;
    if (m_updateDepth > 0) {
        m_updatesPending = true;
        return;
    }
    if (!applyRowChanges({}, paths)) {
        core::Log::line("Warning: inserted table rows do not match the data source; reloading the table");
        reloadData();
    }
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                       TableViewRowAnimation /*animation*/) {
    if (m_needsReload) return;
    if (m_updateDepth > 0) {
        m_updatesPending = true;
        return;
    }
    // The same rows in the same places: their cells are asked for again.
    for (auto& p : paths) {
        // Recycling these cells first leaves the rows without cells, so updateVisibleCells asks
        // the data source for new ones.
        auto it = m_visible.find(p);
        if (it == m_visible.end()) continue;
        if (m_deletePath == p) m_deletePath.reset();
        auto cell = it->second;
        m_visible.erase(it);
        recycle(cell);
    }
    // With no rows added or removed, this only checks that counts are unchanged and relays out.
    if (!applyRowChanges({}, {})) {
        core::Log::line("Warning: reloaded table rows do not match the data source; reloading the table");
        reloadData();
    }
}

// --- Selection

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated,
                                     TableViewScrollPosition position) {
    ensureLayout();
    // The old cell, if visible, loses its selected look. A nullopt or invalid path only clears the
    // selection.
    if (m_selected) {
        if (auto cell = cellForRowAtIndexPath(*m_selected)) cell->setSelected(false, animated);
    }
    m_selected.reset();
    if (!path || !isValid(*path)) return;
    m_selected = path;
    if (auto cell = cellForRowAtIndexPath(*path)) cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*path, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated) {
    // Paths other than the selected one are ignored.
    if (m_selected != path) return;
    m_selected.reset();
    if (auto it = m_visible.find(path); it != m_visible.end()) it->second->setSelected(false, animated);
}

void TableView::tapRowAtIndexPath(const IndexPath& path) {
    ensureLayout();
    if (!m_allowsSelection || !isValid(path)) return;
    // The table is held alive while delegate callbacks run.
    auto keepAlive = weak_from_this().lock();
    auto delegate = this->delegate();
    // Only moving to a different row reports didDeselect; tapping the selected row again reports
    // only didSelect.
    if (m_selected && *m_selected != path) {
        const IndexPath old = *m_selected;
        deselectRowAtIndexPath(old, false);
        if (delegate) delegate->didDeselectRowAtIndexPath(*this, old);
    }
    m_selected = path;
    if (auto cell = cellForRowAtIndexPath(path)) cell->setSelected(true);
    if (delegate) delegate->didSelectRowAtIndexPath(*this, path);
}

// --- Swipe to delete

bool TableView::swipeToDeleteRowAtIndexPath(const IndexPath& path) {
    ensureLayout();
    if (!isValid(path)) return false;
    auto source = dataSource();
    // The row must be editable, its style must be Delete (assumed without a delegate), and it
    // needs a cell, after a minimal scroll if required.
    if (!source || !source->canEditRowAtIndexPath(*this, path)) return false;
    auto delegate = this->delegate();
    const auto style =
        delegate ? delegate->editingStyleForRowAtIndexPath(*this, path) : TableViewCellEditingStyle::Delete;
    if (style != TableViewCellEditingStyle::Delete) return false;
    if (!cellForRowAtIndexPath(path)) scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
    auto cell = cellForRowAtIndexPath(path);
    if (!cell) return false;
    // Only one delete button is open at a time.
    hideDeleteConfirmation();

    std::optional<std::string> title;
    if (delegate) title = delegate->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, path);
    auto button = std::make_shared<Button>();
    button->setTitle(title.value_or(kDefaultDeleteTitle));
    button->setTitleColor(Color::white());
    button->setBackgroundColor(Color::rgb(255, 59, 48));
    button->titleLabel()->setFont(graphics::Font::systemFont(17));
    // The button is at least 74 wide, or the title width plus 30 points of padding.
    const double width = std::max(
        74.0, graphics::TextLayout::width(button->currentTitle(), graphics::Font::systemFont(17)) + 30);
    button->setFrame({0, 0, width, cell->bounds().height()});
    // The button lives in a cell the table owns, so its action holds the table weakly.
    std::weak_ptr<Responder> weak = weak_from_this();
    button->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
        if (auto table = std::static_pointer_cast<TableView>(weak.lock())) table->commitDelete();
    });
    cell->showDeleteConfirmation(std::move(button));
    // Touch handling reads m_deletePath to turn the next tap into closing the button.
    m_deletePath = path;
    return true;
}

void TableView::hideDeleteConfirmation() {
    if (!m_deletePath) return;
    if (auto it = m_visible.find(*m_deletePath); it != m_visible.end()) it->second->hideDeleteConfirmation();
    m_deletePath.reset();
}

void TableView::commitDelete() {
    if (!m_deletePath) return;
    const IndexPath path = *m_deletePath;
    // The button is closed and m_deletePath cleared before the data source is told, so its commit
    // can call deleteRowsAtIndexPaths with no stale delete row. keepAlive holds the table
    // meanwhile.
    auto keepAlive = weak_from_this().lock();
    hideDeleteConfirmation();
    if (auto source = dataSource())
        source->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, path);
}

// --- Section index

void TableView::selectSectionIndexTitle(int index) {
    ensureLayout();
    if (index < 0 || index >= int(m_indexTitles.size())) return;
    auto source = dataSource();
    if (!source) return;
    // The data source maps the title to a section, and out-of-range answers are ignored.
    const int section = source->sectionForSectionIndexTitle(*this, m_indexTitles[index], index);
    if (section < 0 || section >= int(m_sections.size())) return;
    // The jump is not animated and puts the section top at the inset edge, clamped to the scroll
    // range. The layout then follows the new offset.
    const double y =
        std::clamp(m_sections[section].top - contentInset().top, minContentOffset().y, maxContentOffset().y);
    setContentOffset({contentOffset().x, y}, false);
    ensureLayout();
}

// --- Touches

void TableView::touchesBegan(const Touches& touches) {
    ScrollView::touchesBegan(touches);
    // Each touch starts without a row or swipe.
    m_touchPath.reset();
    m_touchSwiped = false;
    if (touches.empty()) return;
    m_touchStart = touches.front().windowLocation;
    // The row whose cell the touch is in (not a header lying over rows).
    for (View* v = touches.front().view.lock().get(); v && v != this; v = v->superview()) {
        if (auto* cell = dynamic_cast<TableViewCell*>(v)) {
            m_touchPath = indexPathForCell(*cell);
            // No highlight is shown while a delete button is open, because the tap will only close
            // it.
            if (m_touchPath && m_allowsSelection && !m_deletePath) cell->setHighlighted(true);
            break;
        }
    }
}

void TableView::touchesMoved(const Touches& touches) {
    ScrollView::touchesMoved(touches);
    if (touches.empty() || !m_touchPath) return;
    const Point now = touches.front().windowLocation;
    const double dx = now.x - m_touchStart.x, dy = now.y - m_touchStart.y;
    // A swipe needs at least 30 points to the left, more than twice the vertical move, no
    // scrolling, and fires once per touch. dx -40 with dy 15 swipes; dx -40 with dy 25 does not.
    const bool swipe = !touchIsScrolling() && !m_touchSwiped && dx < -30 && std::abs(dx) > 2 * std::abs(dy);
    if (touchIsScrolling() || swipe) {
        if (auto cell = cellForRowAtIndexPath(*m_touchPath)) cell->setHighlighted(false);
    }
    if (swipe) {
        m_touchSwiped = true;
        swipeToDeleteRowAtIndexPath(*m_touchPath);
    }
}

void TableView::touchesEnded(const Touches& touches) {
    // This is read before the base class handles the end of the touch.
    const bool scrolled = touchIsScrolling();
    ScrollView::touchesEnded(touches);
    auto path = std::exchange(m_touchPath, std::nullopt);
    if (path) {
        if (auto cell = cellForRowAtIndexPath(*path)) cell->setHighlighted(false);
    }
    // A touch that scrolled or swiped doesn't count as a tap.
    if (scrolled || m_touchSwiped) return;
    if (m_deletePath) {
        // A tap beside an open delete button only closes it.
        hideDeleteConfirmation();
        return;
    }
    if (path) tapRowAtIndexPath(*path);
}

void TableView::touchesCancelled(const Touches& touches) {
    // A cancelled touch only clears the highlight and the row; no tap or selection follows.
    ScrollView::touchesCancelled(touches);
    if (m_touchPath) {
        if (auto cell = cellForRowAtIndexPath(*m_touchPath)) cell->setHighlighted(false);
    }
    m_touchPath.reset();
}

} // namespace ui
