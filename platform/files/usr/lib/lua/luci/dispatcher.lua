-- Finds the page of a request, checks the login and runs the page's action.
local http = require "luci.http"
local menu = require "luci.menu"
local session = require "luci.session"

-- For the theme: `root` is the page tree, `trail` the nodes that lead to the requested page. For the
-- pages: `token`, the login's token, which they put into every request that changes something.
local M = {}

local function render(view, values) require("luci.template").render(view, values) end

-- The nearest rule counts. Without any, a path is closed.
local function needs_login(trail)
  for depth = #trail, 1, -1 do
    if trail[depth].auth then return next(trail[depth].auth) ~= nil end
  end
  return true
end

-- The way back has no query: it could be another site's, and would now run with a session.
local function ask_for_login(page)
  local form = http.form()
  if session.log_in(form.luci_username, form.luci_password) then return http.redirect(page) end
  http.status(403, "Forbidden")
  http.header("Cache-Control", "no-store")
  render("sysauth", { has_failed = form.luci_username ~= nil })
end

local function answer_not_found(path)
  http.status(404, "Not Found")
  http.header("Content-Type", "text/plain")
  http.write(("No page is registered at '%s'.\n"):format(path))
end

function M.dispatch()
  local path, base_url = http.getenv("PATH_INFO") or "", http.getenv("SCRIPT_NAME")
  M.root = menu.load(base_url)
  if path:find("^/*$") then return http.redirect(menu.first_page(M.root).url) end

  local trail, arguments = menu.follow(M.root, path)
  local node = trail[#trail]
  M.trail, M.token = trail, session.token()
  M.is_logged_in = M.token ~= nil
  require("luci.i18n").choose_language(http.getenv("HTTP_ACCEPT_LANGUAGE") or "")
  if needs_login(trail) and not M.is_logged_in then
    return ask_for_login(base_url .. path:gsub("[^%w/_.-]", ""))
  end

  local action = node.action
  if not action or (#arguments > 0 and not node.takes_arguments) then
    answer_not_found(path)
  elseif action.type == "firstchild" then
    http.redirect(menu.first_page(node).url)
  elseif action.type == "template" then
    render(action.path)
  else
    require(action.module)[action["function"]](unpack(arguments))
  end
end

return M
