import { useState } from "react";

/** The menu's search text and chosen category; "ALL" shows every category. */
export function useMenuFilter() {
  const [search, setSearch] = useState("");
  const [category, setCategory] = useState("ALL");
  return { search, setSearch, category, setCategory };
}
