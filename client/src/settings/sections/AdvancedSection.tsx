/** The settings page's section (filled by its own work). */
export default function AdvancedSection() {
  return null;
}
