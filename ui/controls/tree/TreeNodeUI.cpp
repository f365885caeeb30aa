// Tree node: its row parts, its child nodes and how they take their rows in the view.
#include "tree/TreeNodeUI.h"

#include "control/CheckBoxUI.h"
#include "control/LabelUI.h"
#include "control/OptionUI.h"
#include "layout/HorizontalLayoutUI.h"
#include "list/ListSupport.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "tree/TreeViewUI.h"
#include "utils/UIWorkMeter.h"

namespace ZvUI {

using list_support::Is;
using list_support::ParseColor;

namespace {

// Fixed widths are kept at 96 dpi; a bound control reads them scaled.
int StoredWidth(const CControlUI& control)
{
    // The bound control's scaled fixed width is converted back to 96-dpi units, so it can be
    // handed to SetFixedWidth again without being scaled twice. Without a manager the width is
    // already unscaled.
    CPaintManagerUI* manager = control.GetManager();
    const int width = control.GetFixedWidth();
    return manager != nullptr ? manager->GetDpiHelper()->Unscale(width) : width;
}

int StoredHeight(const CControlUI& control)
{
    CPaintManagerUI* manager = control.GetManager();
    const int height = control.GetFixedHeight();
    return manager != nullptr ? manager->GetDpiHelper()->Unscale(height) : height;
}

} // namespace

CTreeNodeUI::CTreeNodeUI(CTreeNodeUI* parent)
{
    // Each row defaults to 18 high and 250 wide.
    SetFixedHeight(18);
    SetFixedWidth(250);
    m_pHoriz = new CHorizontalLayoutUI;
    m_pDottedLine = new CLabelUI;
    m_pFolderButton = new CCheckBoxUI;
    m_pCheckBox = new CCheckBoxUI;
    m_pItemButton = new COptionUI;

    m_pHoriz->SetChildVAlign(DT_VCENTER);
    // The dotted line is the indent spacer. A node starts with no parent, so it starts hidden and
    // 2 wide.
    m_pDottedLine->SetFixedWidth(2);
    m_pDottedLine->SetVisible(false);
    // The folder button and the check box are as wide as the row is high, so each is square.
    m_pFolderButton->SetFixedWidth(StoredHeight(*this));
    m_pCheckBox->SetFixedWidth(StoredHeight(*this));
    m_pCheckBox->SetVisible(false);
    // "align" "left", set directly: parsing the attribute cost a node more than its parts.
    m_pItemButton->SetTextStyle(m_pItemButton->GetTextStyle() & ~(DT_CENTER | DT_RIGHT));
    // The item button does not take the mouse, so clicks on the text reach the row itself.
    m_pItemButton->SetMouseEnabled(false);

    // The layout takes ownership of the parts, the node of the layout.
    m_pHoriz->Add(m_pDottedLine);
    m_pHoriz->Add(m_pFolderButton);
    m_pHoriz->Add(m_pCheckBox);
    m_pHoriz->Add(m_pItemButton);
    // The base class's Add is used so the layout becomes an ordinary control of the row, never a
    // child node.
    CListContainerElementUI::Add(m_pHoriz);

    // A parent passed here sets the indent and the parent link only. The node is not put in the
    // parent's child list, and it takes no tree view from it.
    if (parent != nullptr && parent->GetInterface(L"TreeNode") != nullptr) {
        IndentBelow(parent);
        m_pParentTreeNode = parent;
    }
}

CTreeNodeUI::~CTreeNodeUI()
{
    // Nodes are rows of the view, not owned by each other: unhook both directions.
    for (int i = 0; i < m_aTreeNodes.GetSize(); ++i) {
        // Children keep no pointer back to this node, and this node's entry leaves its parent's
        // list. Neither list is left pointing at freed memory.
        auto* child = static_cast<CTreeNodeUI*>(m_aTreeNodes[i]);
        if (child != nullptr)
            child->m_pParentTreeNode = nullptr;
    }
    if (m_pParentTreeNode != nullptr) {
        const int at = m_pParentTreeNode->m_aTreeNodes.FindLast(this);
        if (at >= 0)
            m_pParentTreeNode->m_aTreeNodes.Remove(at);
    }
}

LPCWSTR CTreeNodeUI::GetClass() const
{
    return L"TreeNodeUI";
}

LPVOID CTreeNodeUI::GetInterface(LPCWSTR name)
{
    if (Is(name, L"TreeNode"))
        return this;
    return CListContainerElementUI::GetInterface(name);
}

// --- events ---

void CTreeNodeUI::SetEnabled(bool enable)
{
    CListContainerElementUI::SetEnabled(enable);
    // A disabled node's folder button and check box would otherwise still fold and tick it.
    m_pHoriz->SetEnabled(enable);
}

void CTreeNodeUI::DoEvent(UIControlEvent& event)
{
    // When PassMouseToOwner takes the event, the node does nothing more with it.
    if (PassMouseToOwner(event))
        return;
    // The base class handles the event first. The node then adds the double-click notification and
    // the hover colours.
    CListContainerElementUI::DoEvent(event);
    switch (event.type) {
    case EventDoubleClick:
        if (IsEnabled()) {
            if (m_pManager != nullptr)
                m_pManager->RaiseNotify(this, L"treeitemdbclick", 0, 0);
            Invalidate();
        }
        break;
    case EventMouseEnter:
        // A selected node uses the selected hot colour only when that colour is not 0. Otherwise
        // it falls back to the plain hot colour.
        if (!IsEnabled())
            m_pItemButton->SetTextColor(m_pItemButton->GetDisabledTextColor());
        else if (IsSelected() && m_dwSelItemHotTextColor != 0)
            m_pItemButton->SetTextColor(m_dwSelItemHotTextColor);
        else
            m_pItemButton->SetTextColor(m_dwItemHotTextColor);
        break;
    case EventMouseLeave:
        // A selected node whose selected colour is 0 keeps whatever colour it has on leaving.
        if (!IsEnabled())
            m_pItemButton->SetTextColor(m_pItemButton->GetDisabledTextColor());
        else if (IsSelected() && m_dwSelItemTextColor != 0)
            m_pItemButton->SetTextColor(m_dwSelItemTextColor);
        else if (!IsSelected())
            m_pItemButton->SetTextColor(m_dwItemTextColor);
        break;
    default:
        break;
    }
}

// --- selection ---

void CTreeNodeUI::ApplySelectedTextColor()
{
    // The colour is chosen by selection alone, including a selected colour of 0.
    m_pItemButton->SetTextColor(IsSelected() ? m_dwSelItemTextColor : m_dwItemTextColor);
}

bool CTreeNodeUI::Select(bool select)
{
    const bool result = CListContainerElementUI::Select(select);
    ApplySelectedTextColor();
    return result;
}

bool CTreeNodeUI::SelectMulti(bool select)
{
    const bool result = CListContainerElementUI::SelectMulti(select);
    ApplySelectedTextColor();
    return result;
}

// --- child nodes ---

bool CTreeNodeUI::Add(CControlUI* control)
{
    if (control == nullptr)
        return false;
    // A tree node becomes a child node with its own row. Any other control is added to this row.
    if (auto* node = static_cast<CTreeNodeUI*>(control->GetInterface(L"TreeNode")))
        return AddChildNode(node);
    return CListContainerElementUI::Add(control);
}

bool CTreeNodeUI::AddAt(CControlUI* control, int index)
{
    auto* node = control != nullptr ? static_cast<CTreeNodeUI*>(control->GetInterface(L"TreeNode")) : nullptr;
    if (node == nullptr)
        return false;
    // The new node's row goes before the row of the child it lands in front of, or after
    // this node's whole subtree when it becomes the last child.
    CTreeNodeUI* before = GetChildNode(index);
    if (before != nullptr) {
        // Inside the child range, the node takes the place of the child at index, and that child's
        // row becomes the anchor to insert before.
        if (!m_aTreeNodes.InsertAt(index, node))
            return false;
    } else {
        if (m_pTreeView != nullptr) {
            // The anchor is found before the new node joins the list, so GetLastNode still ends at
            // the old subtree. For example, a node at row 4 with descendants on rows 5–7 anchors
            // at row 8. If no row follows, the node is appended at the end.
            const int next = GetLastNode()->GetTreeIndex() + 1;
            CControlUI* row = m_pTreeView->GetItemAt(next);
            before = row != nullptr ? static_cast<CTreeNodeUI*>(row->GetInterface(L"TreeNode")) : nullptr;
        }
        if (!m_aTreeNodes.Add(node))
            return false;
    }
    CalLocation(node);
    // Without a view only the child list and the links change.
    if (m_pTreeView == nullptr)
        return true;
    if (before != nullptr)
        return m_pTreeView->AddNodeAt(node, before);
    return m_pTreeView->AddNode(node);
}

bool CTreeNodeUI::Remove(CControlUI* control)
{
    auto* node = control != nullptr ? static_cast<CTreeNodeUI*>(control->GetInterface(L"TreeNode")) : nullptr;
    // Controls that are not tree nodes are never removed here, and false is returned for them.
    return node != nullptr && RemoveChildNode(node);
}

bool CTreeNodeUI::AddChildNode(CTreeNodeUI* child)
{
    if (child == nullptr || child->GetInterface(L"TreeNode") == nullptr)
        return false;
    // CalLocation runs first so the child already carries this node's view when its row is added.
    CalLocation(child);
    if (m_pTreeView == nullptr)
        return m_aTreeNodes.Add(child);
    // The row goes right after the last row of this subtree, or right after this node when it has
    // no children. For example, this node on row 4 with descendants on rows 5–7 puts the child on
    // row 8.
    CTreeNodeUI* last = IsHasChild() ? GetLastNode() : this;
    if (last == nullptr)
        last = this;
    const int at = m_pTreeView->AddNodeAt(child, last->GetTreeIndex() + 1);
    // When the view refuses the row, the child is left out of the child list.
    if (at < 0)
        return false;
    return m_aTreeNodes.Add(child);
}

void CTreeNodeUI::IndentBelow(CTreeNodeUI* parent)
{
    // Each level adds 16 to the parent's stored spacer width: 2 at the root, 18 below it, 34 below
    // that. The call recurses so a moved subtree is re-indented as a whole.
    m_pDottedLine->SetVisible(parent->IsVisible());
    m_pDottedLine->SetFixedWidth(StoredWidth(*parent->m_pDottedLine) + 16);
    for (int i = 0; i < m_aTreeNodes.GetSize(); ++i)
        static_cast<CTreeNodeUI*>(m_aTreeNodes[i])->IndentBelow(this);
}

void CTreeNodeUI::CalLocation(CTreeNodeUI* child)
{
    // Besides indenting, the child joins its parent's option group and view. The caller must still
    // put it in m_aTreeNodes.
    child->IndentBelow(this);
    child->m_pParentTreeNode = this;
    child->m_pItemButton->SetGroup(m_pItemButton->GetGroup());
    child->m_pTreeView = m_pTreeView;
}

bool CTreeNodeUI::RemoveChildNode(CTreeNodeUI* child)
{
    // A subtree leaves last child first: the child is found at the back.
    const int at = m_aTreeNodes.FindLast(child);
    if (child == nullptr || at < 0)
        return false;
    // Descendants are removed first, one level at a time, so each leaves both its own parent's
    // list and the view before this child does.
    while (child->IsHasChild())
        child->RemoveChildNode(child->GetChildNode(0));
    m_aTreeNodes.Remove(at);
    child->m_pParentTreeNode = nullptr;
    if (m_pTreeView != nullptr)
        return m_pTreeView->RemoveNode(child);
    return true;
}

CTreeNodeUI* CTreeNodeUI::GetLastNode()
{
    // Only the last child's branch holds the last node: a step or two a level, however many
    // children the levels have.
    CTreeNodeUI* node = this;
    for (;;) {
        CTreeNodeUI* last = nullptr;
        // The scan starts at the back and skips null entries. It counts one unit of work for each
        // entry it looks at, and stops at this node when there are no children.
        for (int i = node->m_aTreeNodes.GetSize() - 1; i >= 0 && last == nullptr; --i) {
            last = static_cast<CTreeNodeUI*>(node->m_aTreeNodes[i]);
            work_meter::Count(1);
        }
        if (last == nullptr)
            return node;
        node = last;
    }
}

int CTreeNodeUI::GetTreeIndex()
{
    if (m_pTreeView == nullptr)
        return -1;
    // The view keeps each row's index; a node it does not hold there is looked for.
    if (m_pTreeView->GetItemAt(m_iIndex) == this)
        return m_iIndex;
    return m_pTreeView->GetItemIndex(this);
}

int CTreeNodeUI::GetNodeIndex()
{
    // A root node's index is its row in the view, or -1 without a view. A child's index is its
    // position among its parent's children.
    if (m_pParentTreeNode == nullptr)
        return m_pTreeView != nullptr ? GetTreeIndex() : -1;
    return m_pParentTreeNode->m_aTreeNodes.Find(this);
}

int CTreeNodeUI::GetTreeLevel() const
{
    // Counts parent links, so a root is level 0 and its children are level 1.
    int level = 0;
    for (CTreeNodeUI* parent = m_pParentTreeNode; parent != nullptr; parent = parent->m_pParentTreeNode)
        ++level;
    return level;
}

CTreeNodeUI* CTreeNodeUI::GetChildNode(int index) const
{
    return static_cast<CTreeNodeUI*>(m_aTreeNodes.GetAt(index));
}

// --- parts ---

void CTreeNodeUI::SetVisibleFolderBtn(bool visible)
{
    m_pFolderButton->SetVisible(visible);
}

bool CTreeNodeUI::GetVisibleFolderBtn() const
{
    return m_pFolderButton->IsVisible();
}

void CTreeNodeUI::SetVisibleCheckBtn(bool visible)
{
    m_pCheckBox->SetVisible(visible);
}

bool CTreeNodeUI::GetVisibleCheckBtn() const
{
    return m_pCheckBox->IsVisible();
}

bool CTreeNodeUI::IsCheckBoxSelected() const
{
    return m_pCheckBox->IsSelected();
}

void CTreeNodeUI::SetCheckBoxSelected(bool selected)
{
    m_pCheckBox->Selected(selected, true);
}

void CTreeNodeUI::SetItemText(LPCWSTR text)
{
    m_pItemButton->SetText(text);
}

CUIString CTreeNodeUI::GetItemText() const
{
    return m_pItemButton->GetText();
}

void CTreeNodeUI::SetItemTextColor(DWORD color)
{
    // The plain text colour is applied at once. The hot and selected colours are only stored and
    // take effect on hover or selection.
    m_dwItemTextColor = color;
    m_pItemButton->SetTextColor(color);
}

void CTreeNodeUI::SetItemHotTextColor(DWORD color)
{
    m_dwItemHotTextColor = color;
    Invalidate();
}

void CTreeNodeUI::SetSelItemTextColor(DWORD color)
{
    m_dwSelItemTextColor = color;
    Invalidate();
}

void CTreeNodeUI::SetSelItemHotTextColor(DWORD color)
{
    m_dwSelItemHotTextColor = color;
    Invalidate();
}

void CTreeNodeUI::SetAttribute(LPCWSTR name, LPCWSTR value)
{
    // A null value is read as empty, so each attribute handler gets a string.
    if (value == nullptr)
        value = L"";
    if (Is(name, L"text"))
        SetItemText(value);
    else if (Is(name, L"horizattr"))
        m_pHoriz->ApplyAttributeList(value);
    else if (Is(name, L"dotlineattr"))
        m_pDottedLine->ApplyAttributeList(value);
    else if (Is(name, L"folderattr"))
        m_pFolderButton->ApplyAttributeList(value);
    else if (Is(name, L"checkboxattr"))
        m_pCheckBox->ApplyAttributeList(value);
    else if (Is(name, L"itemattr"))
        m_pItemButton->ApplyAttributeList(value);
    else if (!IsItemColorAttribute(name) || !SetItemColorAttribute(name, ParseColor(value)))
        CListContainerElementUI::SetAttribute(name, value);
}

bool CTreeNodeUI::IsItemColorAttribute(LPCWSTR name)
{
    return Is(name, L"itemtextcolor") || Is(name, L"itemhottextcolor") || Is(name, L"selitemtextcolor") ||
           Is(name, L"selitemhottextcolor");
}

bool CTreeNodeUI::SetItemColorAttribute(LPCWSTR name, DWORD color)
{
    if (Is(name, L"itemtextcolor"))
        SetItemTextColor(color);
    else if (Is(name, L"itemhottextcolor"))
        SetItemHotTextColor(color);
    else if (Is(name, L"selitemtextcolor"))
        SetSelItemTextColor(color);
    else if (Is(name, L"selitemhottextcolor"))
        SetSelItemHotTextColor(color);
    else
        return false;
    return true;
}

} // namespace ZvUI
