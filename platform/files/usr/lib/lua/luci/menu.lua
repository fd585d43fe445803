-- The page tree, from the declarations that the packages put into menu.d.
local util = require "luci.util"

local M = {}

local DEFAULT_ORDER = 1000

local function new_node(name, url) return { name = name, url = url, children = {} } end

local function declare(node, path, declaration)
  for name in path:gmatch("[^/]+") do
    if name == "*" then
      node.takes_arguments = true
    else
      node.children[name] = node.children[name] or new_node(name, node.url .. "/" .. name)
      node = node.children[name]
    end
  end
  for key, value in pairs(declaration) do node[key] = value end
end

function M.load(base_url)
  local root = new_node("", base_url)
  for _, path in ipairs(util.glob("/usr/share/luci/menu.d/*.json")) do
    for page, declaration in pairs(require("cjson").decode(util.read_file(path))) do
      declare(root, page, declaration)
    end
  end
  return root
end

-- The children that have a title, in the menu's order.
function M.entries(node)
  local entries = {}
  for _, child in pairs(node.children) do
    if child.title then entries[#entries + 1] = child end
  end
  table.sort(entries, function(a, b)
    local first, second = a.order or DEFAULT_ORDER, b.order or DEFAULT_ORDER
    if first ~= second then return first < second end
    return a.name < b.name
  end)
  return entries
end

-- The first page at or below the node.
function M.first_page(node)
  local child = M.entries(node)[1]
  return child and M.first_page(child) or node
end

-- The nodes along the path, as far as they exist, and the elements that are left over.
function M.follow(root, path)
  local trail, rest = { [0] = root }, {}
  for name in path:gmatch("[^/]+") do
    local child = #rest == 0 and trail[#trail].children[name]
    table.insert(child and trail or rest, child or name)
  end
  return trail, rest
end

return M
