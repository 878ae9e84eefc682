#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// The cells a table or a collection has taken off the screen, by reuse identifier, waiting to
// be handed out again. A cell without an identifier is not kept. Cell is a table or collection
// cell: it has reuseIdentifier() and prepareForReuse().
template <class Cell> class ReusableCellPool {
public:
    void put(std::shared_ptr<Cell> cell) {
        if (!cell || cell->reuseIdentifier().empty()) return;
        m_cells[cell->reuseIdentifier()].push_back(std::move(cell));
    }

    // The most recently put cell of that identifier, prepared for reuse; null when none waits.
    std::shared_ptr<Cell> take(const std::string& identifier) {
        auto it = m_cells.find(identifier);
        if (it == m_cells.end() || it->second.empty()) return nullptr;
        auto cell = std::move(it->second.back());
        it->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }

    std::size_t size(const std::string& identifier) const {
        auto it = m_cells.find(identifier);
        return it == m_cells.end() ? 0 : it->second.size();
    }

private:
    std::map<std::string, std::vector<std::shared_ptr<Cell>>> m_cells;
};

} // namespace ui
