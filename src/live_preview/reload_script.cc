#include "live_preview/reload_script.h"

namespace bm {

// The script every served page carries (see the header): it asks for
// reload events, and reloads when an event names another version of the
// site than the one the page was sent with. A hidden page closes its
// stream (a browser allows only a few connections per server, which many
// open tabs would otherwise use up) and opens it again when shown, catching
// up at once, since the first event of a stream names the current version.
//
// A refresh event (only stylesheets and pictures changed) names the
// version it leads from and to: a page at the first takes the files in
// place and is then at the second; a page at any other version missed a
// change, and reloads. So does a page where taking them fails. Written for
// old browsers as well as new ones: no syntax newer than the URL class the
// script has always used.
const std::string_view kReloadScript = R"js((function () {
  "use strict";
  var me = document.currentScript;
  var version = me ? new URL(me.src).searchParams.get("v") : null;
  var source = null;
  var retry = null;
  var fetches = 0;

  // The path of `address` from the site's root, %-escapes decoded, when it
  // is an address of this site; else null.
  function pathOf(address, base) {
    var url = new URL(address, base || document.baseURI);
    if (url.origin !== location.origin) return null;
    try {
      return decodeURIComponent(url.pathname);
    } catch (e) {
      return url.pathname;
    }
  }
  function named(paths, address, base) {
    var path = pathOf(address, base);
    return path !== null && paths.indexOf(path) >= 0;
  }
  // `address`, absolute, with a query no copy the browser keeps answers.
  function fresh(address, base) {
    var url = new URL(address, base || document.baseURI);
    url.searchParams.set("brindlemark-fresh", Date.now() + "-" + (++fetches));
    return url.href;
  }
  function hasRel(element, rel) {
    var rels = (element.getAttribute("rel") || "").toLowerCase().split(/\s+/);
    return rels.indexOf(rel) >= 0;
  }

  // The page's stylesheet links, but those already being replaced.
  function styleLinks() {
    var links = document.getElementsByTagName("link");
    var found = [];
    for (var i = 0; i < links.length; i++) {
      if (hasRel(links[i], "stylesheet") && links[i].getAttribute("href") &&
          !links[i].hasAttribute("data-brindlemark-old"))
        found.push(links[i]);
    }
    return found;
  }
  // A new link to a fresh copy goes in beside the old one, which goes once
  // the new one has loaded, so the page is never without its style.
  function swapStyle(link) {
    var next = link.cloneNode(false);
    next.href = fresh(link.href);
    link.setAttribute("data-brindlemark-old", "");
    next.onload = function () {
      if (link.parentNode) link.parentNode.removeChild(link);
    };
    next.onerror = function () {
      if (next.parentNode) next.parentNode.removeChild(next);
      link.removeAttribute("data-brindlemark-old");
    };
    link.parentNode.insertBefore(next, link.nextSibling);
  }
  // False when the page cannot take the stylesheets in place.
  function swapStyles(paths) {
    var links = styleLinks();
    var swapped = [];
    var missed = false;
    for (var p = 0; p < paths.length; p++) {
      var found = false;
      for (var i = 0; i < links.length; i++) {
        if (pathOf(links[i].href) !== paths[p]) continue;
        found = true;
        if (swapped.indexOf(links[i]) < 0) swapped.push(links[i]);
      }
      if (!found) missed = true;
    }
    if (missed) {
      // Imported by a <style> element: only a reload fetches it again.
      var styles = document.getElementsByTagName("style");
      for (var s = 0; s < styles.length; s++)
        if (styles[s].textContent.indexOf("@import") >= 0) return false;
      // Perhaps imported by a linked stylesheet: all of them are fetched again.
      swapped = links;
    }
    for (var k = 0; k < swapped.length; k++) swapStyle(swapped[k]);
    return true;
  }

  // The addresses of a srcset written anew where they name a changed
  // picture; null when none does. The parts left alone keep their bytes.
  function freshSet(set, paths) {
    var parts = set.split(",");
    var changed = false;
    for (var i = 0; i < parts.length; i++) {
      var candidate = /^(\s*)(\S+)([\s\S]*)$/.exec(parts[i]);
      if (!candidate || !named(paths, candidate[2])) continue;
      parts[i] = candidate[1] + fresh(candidate[2]) + candidate[3];
      changed = true;
    }
    return changed ? parts.join(",") : null;
  }
  // A CSS value's url()s written anew where they name a changed picture.
  function freshUrls(value, paths, base) {
    return value.replace(/url\(\s*(['"]?)([^'")]*)\1\s*\)/g, function (whole, quote, address) {
      if (!address || !named(paths, address, base)) return whole;
      return 'url("' + fresh(address, base) + '")';
    });
  }
  function refreshRules(rules, paths, base) {
    for (var i = 0; i < rules.length; i++) {
      var rule = rules[i];
      if (rule.style && rule.style.backgroundImage) {
        var image = freshUrls(rule.style.backgroundImage, paths, base);
        if (image !== rule.style.backgroundImage) rule.style.backgroundImage = image;
      }
      if (rule.cssRules) refreshRules(rule.cssRules, paths, base);  // @media and such
    }
  }
  function refreshImages(paths) {
    var images = document.getElementsByTagName("img");
    for (var i = 0; i < images.length; i++) {
      var image = images[i];
      if (image.getAttribute("src") && named(paths, image.src)) image.src = fresh(image.src);
      var set = image.getAttribute("srcset");
      var freshened = set && freshSet(set, paths);
      if (freshened) image.setAttribute("srcset", freshened);
    }
    var sources = document.getElementsByTagName("source");
    for (var j = 0; j < sources.length; j++) {
      var sourceSet = sources[j].getAttribute("srcset");
      var freshSources = sourceSet && freshSet(sourceSet, paths);
      if (freshSources) sources[j].setAttribute("srcset", freshSources);
    }
    var links = document.getElementsByTagName("link");
    for (var k = 0; k < links.length; k++) {
      if (hasRel(links[k], "icon") && links[k].getAttribute("href") && named(paths, links[k].href))
        links[k].href = fresh(links[k].href);
    }
    var styled = document.querySelectorAll("[style]");
    for (var m = 0; m < styled.length; m++) {
      var background = styled[m].style.backgroundImage;
      if (background && background.indexOf("url(") >= 0) {
        var freshBackground = freshUrls(background, paths);
        if (freshBackground !== background) styled[m].style.backgroundImage = freshBackground;
      }
    }
    var sheets = document.styleSheets;
    for (var n = 0; n < sheets.length; n++) {
      var rules = null;
      try {
        rules = sheets[n].cssRules;  // another site's stylesheet may not be read
      } catch (e) {}
      if (rules) refreshRules(rules, paths, sheets[n].href || document.baseURI);
    }
  }

  function refresh(data) {
    var change = JSON.parse(data);
    if (change.to === version) return true;  // sent with the change taken already
    if (change.from !== version) return false;  // a change was missed
    if (change.styles.length && !swapStyles(change.styles)) return false;
    if (change.images.length) refreshImages(change.images);
    version = change.to;
    return true;
  }

  function connect() {
    if (source || document.hidden) return;
    source = new EventSource("/__brindlemark/events");
    source.addEventListener("reload", function (event) {
      if (event.data !== version) location.reload();
    });
    source.addEventListener("refresh", function (event) {
      var taken = false;
      try {
        taken = refresh(event.data);
      } catch (e) {}
      if (!taken) location.reload();
    });
    source.onerror = function () {
      // The browser retries a dropped stream by itself, but gives up after
      // an answer that is not a stream (the preview restarting): then try
      // again a second later.
      if (source && source.readyState === EventSource.CLOSED) {
        source = null;
        clearTimeout(retry);
        retry = setTimeout(connect, 1000);
      }
    };
  }
  function disconnect() {
    clearTimeout(retry);
    if (source) source.close();
    source = null;
  }
  document.addEventListener("visibilitychange", function () {
    if (document.hidden) disconnect(); else connect();
  });
  window.addEventListener("pagehide", disconnect);
  connect();
})();
)js";

}  // namespace bm
