/** A count as badges show it: "99+" above 99. */
export const countBadge = (n: number) => (n > 99 ? '99+' : String(n));
