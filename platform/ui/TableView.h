#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ReusableCellPool.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Button;
class TableIndexView;
class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellSeparatorStyle { None, SingleLine };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };

// Where a table's rows come from. The row count and the cells are required; the rest has
// defaults: one section, no titles, rows not editable (answer canEditRowAtIndexPath to let
// rows be swiped to delete), no index.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView& /*tableView*/) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView,
                                                                 const IndexPath& indexPath) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(TableView& /*tableView*/, int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForFooterInSection(TableView& /*tableView*/, int /*section*/) {
        return std::nullopt;
    }
    virtual bool canEditRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {
        return false;
    }
    virtual void commitEditingStyle(TableView& /*tableView*/, TableViewCellEditingStyle /*style*/,
                                    const IndexPath& /*indexPath*/) {}
    // Titles of the index bar at the right edge; none: no index bar.
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView& /*tableView*/) { return {}; }
    // The section a touch on index title `index` scrolls to.
    virtual int sectionForSectionIndexTitle(TableView& /*tableView*/, const std::string& /*title*/,
                                            int index) {
        return index;
    }
};

// How a table looks and what its touches do. Heights answered as nothing take the
// table's defaults (rowHeight, sectionHeaderHeight, sectionFooterHeight).
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(TableView& /*tableView*/,
                                                          const IndexPath& /*indexPath*/) {
        return std::nullopt;
    }
    // A row's height until it is needed: a delegate that answers it is asked for a row's own
    // height only when the row first comes into view or is scrolled to, so that a long list
    // costs the rows shown, not all of them. Nothing (the default): each load asks every row.
    virtual std::optional<double> estimatedHeightForRowAtIndexPath(TableView& /*tableView*/,
                                                                   const IndexPath& /*indexPath*/) {
        return std::nullopt;
    }
    virtual std::optional<double> heightForHeaderInSection(TableView& /*tableView*/, int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<double> heightForFooterInSection(TableView& /*tableView*/, int /*section*/) {
        return std::nullopt;
    }
    // A view of the delegate's own in place of the title header (or footer).
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView& /*tableView*/, int /*section*/) {
        return nullptr;
    }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView& /*tableView*/, int /*section*/) {
        return nullptr;
    }
    virtual void willDisplayCell(TableView& /*tableView*/, TableViewCell& /*cell*/,
                                 const IndexPath& /*indexPath*/) {}
    virtual void didSelectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
    virtual void didDeselectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& /*tableView*/,
                                                                    const IndexPath& /*indexPath*/) {
        return TableViewCellEditingStyle::Delete;
    }
    // The delete button's title; nothing gives "删除".
    virtual std::optional<std::string>
    titleForDeleteConfirmationButtonForRowAtIndexPath(TableView& /*tableView*/,
                                                      const IndexPath& /*indexPath*/) {
        return std::nullopt;
    }
};

// Rows in sections, laid out top to bottom by their heights: the table header view, then
// per section its header, its rows and its footer, then the table footer view. Only the
// rows that intersect the visible area have cells: the data source is asked for exactly
// those, and cells that scroll away go to a pool by reuse identifier. Plain tables keep
// the header of the top section pinned to the top while its rows scroll under it.
//
// The table loads its rows on its first layout and after reloadData(); queries about
// cells lay out first. Rows of an estimated height take their own height as they come into
// view; the rows already shown keep their place on the screen meanwhile.
class TableView : public ScrollView {
public:
    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return m_style; }

    // Both held weakly; any object deriving from the protocol.
    template <class T> void setDataSource(const std::shared_ptr<T>& dataSource) {
        m_dataSource = std::dynamic_pointer_cast<TableViewDataSource>(dataSource);
        setNeedsReload();
    }
    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        auto d = std::dynamic_pointer_cast<TableViewDelegate>(delegate);
        m_delegate = d;
        if (d) {
            setScrollDelegate(d);
        } else {
            setScrollDelegate(std::dynamic_pointer_cast<ScrollViewDelegate>(delegate));
        }
        setNeedsReload();
    }
    std::shared_ptr<TableViewDelegate> delegate() const { return m_delegate.lock(); }

    // --- Look
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double height);
    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    Color separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const Color& color);
    EdgeInsets separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const EdgeInsets& insets);
    std::shared_ptr<View> tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<View> view);
    std::shared_ptr<View> tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<View> view);
    Color sectionIndexColor() const { return m_sectionIndexColor; }
    void setSectionIndexColor(const Color& color);
    Color sectionIndexBackgroundColor() const { return m_sectionIndexBackgroundColor; }
    void setSectionIndexBackgroundColor(const Color& color);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }

    // --- Data
    void reloadData();
    void reloadSections(const std::vector<int>& sections,
                        TableViewRowAnimation animation = TableViewRowAnimation::Automatic);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                TableViewRowAnimation animation = TableViewRowAnimation::Automatic);
    // The data source must already answer the new counts; a mismatch reloads everything.
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                TableViewRowAnimation animation = TableViewRowAnimation::Automatic);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                TableViewRowAnimation animation = TableViewRowAnimation::Automatic);
    // Changes between these two are applied together at the end.
    void beginUpdates();
    void endUpdates();

    int numberOfSections();
    int numberOfRowsInSection(int section);

    // --- Geometry (content coordinates)
    Rect rectForSection(int section);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    Rect rectForRowAtIndexPath(const IndexPath& path);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    // The cell of a visible row, else null.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& path);
    // Top to bottom.
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    // The header view of a visible section (the delegate's, or the one made for its title).
    std::shared_ptr<View> headerViewForSection(int section);
    std::shared_ptr<View> footerViewForSection(int section);
    void scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated);

    // --- Cells
    // A pooled cell of that identifier (prepared for reuse), or null.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    // --- Selection
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    // By code: the delegate is not told.
    void selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated,
                              TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);
    // What a tap on a row does: select it and tell the delegate.
    void tapRowAtIndexPath(const IndexPath& path);

    // --- Swipe to delete
    // Shows the delete button on the row if the data source lets it be edited; false if not.
    bool swipeToDeleteRowAtIndexPath(const IndexPath& path);
    void hideDeleteConfirmation();
    std::optional<IndexPath> indexPathShowingDeleteConfirmation() const { return m_deletePath; }

    // --- Section index
    const std::vector<std::string>& sectionIndexTitles() const { return m_indexTitles; }
    // What a touch on index title `index` does: scroll to the data source's section for it.
    void selectSectionIndexTitle(int index);

    std::string className() const override { return "TableView"; }
    void layoutSubviews() override;
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

protected:
    void contentOffsetDidChange() override { setNeedsLayout(); }
    void boundsSizeDidChange(Size oldSize) override;

private:
    struct Section {
        int rows = 0;
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowHeights;
        // Rows whose height is still the delegate's estimate.
        std::vector<bool> estimated;
        double top = 0;     // where the header starts
        double rowsTop = 0; // where the first row starts
        double footerTop = 0;
        double bottom = 0;
    };
    struct SectionViews {
        std::shared_ptr<View> header;
        std::shared_ptr<View> footer;
        // Made by the table for a title: their label is placed by the table. A delegate's
        // views keep their own layout.
        bool headerIsTitle = false;
        bool footerIsTitle = false;
    };

    void setNeedsReload();
    // Loads the counts and heights when needed.
    void ensureGeometry();
    // The geometry, then the visible cells.
    void ensureLayout();
    void loadGeometry();
    void layoutGeometry();
    // The row's own height in place of its estimate; the change.
    double measureRow(int section, int row);
    void measureRowsInView();
    // Rows around the one a scroll goes to, a screen's height each way, so that the scroll
    // lands where the rows really are.
    void measureRowsAround(const IndexPath& path, double reach);
    void updateVisibleCells();
    void updateSectionViews();
    void updateIndexView();
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    void recycleAll();
    void configureCell(TableViewCell& cell, const IndexPath& path);
    bool isValid(const IndexPath& path) const;
    double headerHeightFor(int section, TableViewDelegate* delegate, TableViewDataSource* source);
    double footerHeightFor(int section, TableViewDelegate* delegate, TableViewDataSource* source);
    std::shared_ptr<View> makeTitleView(const std::string& title, bool header);
    // Remaps the visible cells after rows went or came; false when the counts disagree.
    bool applyRowChanges(const std::vector<IndexPath>& deleted, const std::vector<IndexPath>& inserted);
    void commitDelete();

    TableViewStyle m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_delegate;

    double m_rowHeight = 44;
    double m_sectionHeaderHeight;
    double m_sectionFooterHeight;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    Color m_separatorColor = Color::rgb(200, 199, 204);
    EdgeInsets m_separatorInset{0, 15, 0, 0};
    std::shared_ptr<View> m_tableHeaderView;
    std::shared_ptr<View> m_tableFooterView;
    Color m_sectionIndexColor = Color::rgb(0, 122, 255);
    Color m_sectionIndexBackgroundColor = Color::clear();
    bool m_allowsSelection = true;

    bool m_needsReload = true;
    bool m_geometryDirty = true;
    bool m_updatingCells = false;
    int m_updateDepth = 0;
    bool m_updatesPending = false;
    std::vector<Section> m_sections;
    std::size_t m_estimatedRows = 0;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visible;
    std::map<int, SectionViews> m_sectionViews;
    ReusableCellPool<TableViewCell> m_pool;
    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_deletePath;
    std::vector<std::string> m_indexTitles;
    std::shared_ptr<TableIndexView> m_indexView;

    // The touch on a row, for highlight and selection.
    std::optional<IndexPath> m_touchPath;
    Point m_touchStart;
    bool m_touchSwiped = false;
};

} // namespace ui
